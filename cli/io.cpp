#include "cli/io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/failure.h"
#include "platform/files.h"

namespace tessaline::cli {
namespace {

[[noreturn]] void ThrowErrno(int error) { throw Failure(std::strerror(error != 0 ? error : EIO)); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

InputBytes ReadInput(const std::string& path) {
  std::FILE* in = stdin;
  std::unique_ptr<std::FILE, FileCloser> owned;
  bool regular = false;
  std::uintmax_t size = 0;
  if (path != "-") {
    const std::filesystem::path name = PathFromUtf8(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    // A folder is refused for what it is (some systems would only say
    // that opening it is not permitted).
    if (std::filesystem::is_directory(status)) ThrowErrno(EISDIR);
    regular = std::filesystem::is_regular_file(status);
    if (regular) size = std::filesystem::file_size(name, error);
    if (regular && size > kMaxInputBytes) throw Failure("Input is too large");
    errno = 0;
    owned.reset(OpenFile(path, "rb"));
    if (!owned) ThrowErrno(errno);
    in = owned.get();
  }

  // A file's bytes go straight into a buffer of its size. A pipe is read in
  // pieces put together once at the end: its length is not known before,
  // and growing one buffer would hold it twice at times. No buffer is
  // filled with zeros first: the reading writes it once.
  struct Piece {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
  };
  const std::size_t pieceSize = regular ? static_cast<std::size_t>(size) + 1 : std::size_t{1} << 20;
  std::vector<Piece> pieces;
  std::size_t total = 0;
  for (;;) {
    if (pieces.empty() || pieces.back().size == pieces.back().capacity) {
      pieces.push_back({std::make_unique_for_overwrite<std::uint8_t[]>(pieceSize), pieceSize, 0});
    }
    Piece& last = pieces.back();
    const std::size_t room = last.capacity - last.size;
    errno = 0;
    const std::size_t n = std::fread(last.bytes.get() + last.size, 1, room, in);
    last.size += n;
    total += n;
    if (total > kMaxInputBytes) throw Failure("Input is too large");
    if (n < room) {
      if (std::ferror(in)) ThrowErrno(errno);
      break;
    }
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
