// flock() rather than fcntl() locks: an fcntl lock belongs to the process,
// so any close of the same file in it (another editor window's look at the
// recovery files, say) would drop it, and a second open in the same process
// would take it again. A flock lock belongs to the open file, which is what
// the editor needs, and the system drops it with the last descriptor.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/failure.h"
#include "platform/file_lock.h"

namespace tessaline {

std::optional<FileLock> FileLock::TryTake(const std::string& path) {
  // O_NONBLOCK: a pipe by that name must not keep the editor waiting for a
  // writer. A lock file the user may only read can still be locked.
  constexpr int kFlags = O_CREAT | O_CLOEXEC | O_NONBLOCK;
  int fd = ::open(path.c_str(), O_RDWR | kFlags, 0666);
  if (fd < 0) {
    // The first open's reason is the one to tell: in a folder the user may
    // not write, the read-only open finds no file to open ("No such file or
    // directory") where the truth is "Permission denied".
    const int error = errno;
    if (error == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw Failure(std::strerror(error));
  }
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return FileLock(fd);
    const int error = errno;
    if (error == EINTR) continue;
    ::close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    throw Failure(std::strerror(error));
  }
}

void FileLock::Release() noexcept {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // the lock goes with it
  handle_ = -1;
}

}  // namespace tessaline
