// Windows: LockFileEx on the first byte of the file. The lock belongs to
// the handle, so a second open in the same process cannot take it either,
// and the system lets it go when the process ends. The file is opened with
// every sharing mode, delete included, so that the holder can remove it
// while it still holds the lock.

#include <windows.h>


#include "core/failure.h"
#include "platform/file_lock.h"
#include "platform/wide_text.h"
#include "platform/windows_error.h"

namespace tessaline {
std::optional<FileLock> FileLock::TryTake(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowWindowsError(::GetLastError());
  OVERLAPPED at{};
  if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return FileLock(reinterpret_cast<std::intptr_t>(file));
  }
  const DWORD error = ::GetLastError();
  ::CloseHandle(file);
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return std::nullopt;
  throw Failure("Error " + std::to_string(error));
}

void FileLock::Release() noexcept {
  if (handle_ != -1) {
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED at{};
    ::UnlockFileEx(file, 0, 1, 0, &at);
    ::CloseHandle(file);
  }
  handle_ = -1;
}

}  // namespace tessaline
