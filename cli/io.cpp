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
#include <memory>
#include <vector>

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

InputBytes ReadInput(const std::string& path) {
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
  struct Piece {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
  };
  const std::size_t pieceSize = regular ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{1} << 20;
  std::vector<Piece> pieces;
  std::size_t total = 0;
  for (;;) {
    if (pieces.empty() || pieces.back().size == pieces.back().capacity) {
      pieces.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(pieceSize), pieceSize, 0});
    }
    Piece& last = pieces.back();
    ssize_t n;
    do {
      n = ::read(fd, last.bytes.get() + last.size, last.capacity - last.size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) ThrowErrno();
    if (n == 0) break;
    last.size += static_cast<std::size_t>(n);
    total += static_cast<std::size_t>(n);
    if (total > kMaxInputBytes) throw Failure("Input is too large");
  }
  if (pieces.size() == 1) return InputBytes(std::move(pieces.front().bytes), pieces.front().size);
  auto data = std::make_unique_for_overwrite<std::uint8_t[]>(total);
  std::size_t at = 0;
  for (Piece& piece : pieces) {
    if (piece.size > 0) std::memcpy(data.get() + at, piece.bytes.get(), piece.size);
    at += piece.size;
    piece.bytes.reset();  // freed as soon as copied
  }
  return InputBytes(std::move(data), total);
}

}  // namespace tessaline::cli
