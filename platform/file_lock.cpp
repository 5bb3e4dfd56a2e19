#include "platform/file_lock.h"

// Moving and ending a lock, alike on every system; taking and letting go
// are in each system's own form.

namespace tessaline {

FileLock::FileLock(FileLock&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

}  // namespace tessaline
