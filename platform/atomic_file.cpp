/*
 * Writes the data to a new file beside the target, syncs and closes it, then renames it over the
 * target; a failure after creation unlinks the new file and throws the errno text.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/failure.h"

namespace tessaline {
namespace {

[[noreturn]] void ThrowErrno() { throw Failure(std::strerror(errno)); }

}  // namespace

void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) ThrowErrno();
  // Takes the error by value because close and unlink may change errno.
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
    // After a short write, say 4 of 10 bytes, the next pass writes 6 from offset 4.
    done += static_cast<std::size_t>(n);
  }
  // mkstemp makes the file private; give it the usual mode for new files.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) fail(errno);
  // From here on fail would close fd twice, so errors only unlink.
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

}  // namespace tessaline
