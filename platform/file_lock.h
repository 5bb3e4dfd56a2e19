#pragma once
// A lock on a file that belongs to one open of it, not to a process number:
// the system drops it when the process that holds it ends, however it ends
// (a crash, a kill, a power cut), so a lock that can be taken is a lock no
// running program holds. A second open of the same file, in another
// process or in this one, cannot take it while the first holds it.
//
// The editor marks its recovery file with such a lock for as long as it
// runs; a process number written into a file would look alive again after
// a reboot or in a container that starts its numbers anew.

#include <cstdint>
#include <optional>
#include <string>

namespace tessaline {

class FileLock {
 public:
  // Takes the lock on the file `path` (UTF-8), making an empty file when
  // there is none, without waiting. Nothing when another open of the file
  // holds it; Failure with the system's reason when the file cannot be
  // opened or made.
  static std::optional<FileLock> TryTake(const std::string& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Lets the lock go. The file stays: whoever removes it does so while
  // still holding the lock, so that nobody takes a lock on a file that is
  // about to go.
  ~FileLock();

 private:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  void Release() noexcept;

  // A file descriptor, or on Windows the file's HANDLE; -1 for none.
  std::intptr_t handle_ = -1;
};

}  // namespace tessaline
