#include "cli/io.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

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
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular && S_ISDIR(st.st_mode)) throw Failure(std::strerror(EISDIR));
  if (regular && static_cast<std::uintmax_t>(st.st_size) > kMaxInputBytes) throw Failure("Input is too large");

  // A file's bytes go straight into a buffer of its size. A pipe is read in
  // pieces put together once at the end: its length is not known before,
  // and growing one buffer would hold it twice at times.
  const std::size_t piece = regular ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{1} << 20;
  std::vector<std::vector<std::uint8_t>> pieces;
  std::size_t total = 0;
  for (;;) {
    if (pieces.empty() || pieces.back().size() == pieces.back().capacity()) {
      pieces.emplace_back();
      pieces.back().reserve(piece);
    }
    std::vector<std::uint8_t>& last = pieces.back();
    const std::size_t at = last.size();
    const std::size_t room = last.capacity() - at;
    last.resize(last.capacity());
    ssize_t n;
    do {
      n = ::read(fd, last.data() + at, room);
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowErrno();
    last.resize(at + static_cast<std::size_t>(n));
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    if (total > kMaxInputBytes) throw Failure("Input is too large");
  }
  if (pieces.size() == 1) return std::move(pieces.front());
  std::vector<std::uint8_t> data;
  data.reserve(total);
  for (std::vector<std::uint8_t>& piece : pieces) {
    data.insert(data.end(), piece.begin(), piece.end());
    std::vector<std::uint8_t>().swap(piece);  // freed as soon as copied
  }
  return data;
}

}  // namespace tessaline::cli
