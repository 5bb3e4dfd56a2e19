#include "cli/io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/failure.h"
#include "platform/files.h"

namespace tessaline::cli {
namespace {

[[noreturn]] void ThrowErrno(int error) { throw Failure(std::strerror(error != 0 ? error : EIO)); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<std::uint8_t> ReadInput(const std::string& path) {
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
  // and growing one buffer would hold it twice at times.
  const std::size_t piece = regular ? static_cast<std::size_t>(size) + 1 : std::size_t{1} << 20;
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
    errno = 0;
    const std::size_t n = std::fread(last.data() + at, 1, room, in);
    last.resize(at + n);
    total += n;
    if (total > kMaxInputBytes) throw Failure("Input is too large");
    if (n < room) {
      if (std::ferror(in)) ThrowErrno(errno);
      break;
    }
  }
  if (pieces.size() == 1) return std::move(pieces.front());
  std::vector<std::uint8_t> data;
  data.reserve(total);
  for (std::vector<std::uint8_t>& p : pieces) {
    data.insert(data.end(), p.begin(), p.end());
    std::vector<std::uint8_t>().swap(p);  // freed as soon as copied
  }
  return data;
}

}  // namespace tessaline::cli
