#include "cli/io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/failure.h"

namespace tessaline::cli {
namespace {

[[noreturn]] void ThrowErrno() { throw Failure(std::strerror(errno)); }

struct FdCloser {
  void operator()(int* fd) const {
    if (*fd >= 0) ::close(*fd);
    delete fd;
  }
};

}  // namespace

std::vector<std::uint8_t> ReadInput(const std::string& path) {
  int fd = 0;  // standard input
  std::unique_ptr<int, FdCloser> owned;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowErrno();
    owned.reset(new int(fd));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) throw Failure(std::strerror(EISDIR));
  }
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno();
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > kMaxInputBytes) throw Failure("Input is too large");
    data.insert(data.end(), chunk, chunk + n);
  }
  return data;
}

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) ThrowErrno();
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw Failure(std::strerror(error));
  };
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private; give it the usual mode for new files.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw Failure(std::strerror(error));
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw Failure(std::strerror(error));
  }
}

}  // namespace tessaline::cli
