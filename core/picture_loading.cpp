#include "core/picture_loading.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "core/bmp_reader.h"
#include "core/failure.h"

namespace tessaline {
namespace {

// No BMP the Picture can hold needs more than this: 8192 x 8192 pixels at 32
// bits plus headers and a colour table, and worst-case run-length data stays
// below it too. Longer files are read only this far, so choosing a huge file
// by mistake cannot exhaust memory; one whose image really lies beyond this
// point fails like a file that ends early.
constexpr std::size_t kMaxFileBytes = (std::size_t{256} + 1) << 20;
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string FullPath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path.string() : full.string();
}

// Opened by its wide name where the system's names are wide, so that any
// name opens, not only those of the local code page.
std::FILE* OpenForReading(const std::filesystem::path& path) {
#if defined(_WIN32)
  return ::_wfopen(path.c_str(), L"rb");
#else
  return std::fopen(path.c_str(), "rb");
#endif
}

[[noreturn]] void CannotOpen(const std::filesystem::path& path, int error) {
  throw Failure("Cannot open file \"" + FullPath(path) + "\". " + std::strerror(error));
}

}  // namespace

std::vector<std::uint8_t> ReadPictureFile(const std::filesystem::path& path) {
  // Only regular files are read: opening a pipe or a device waits for, or
  // reads without end from, whatever is behind it. A folder cannot be
  // opened, for the same reason everywhere (some systems would call it a
  // permission problem).
  std::error_code statusError;
  const std::filesystem::file_status status = std::filesystem::status(path, statusError);
  if (!statusError && std::filesystem::is_directory(status)) CannotOpen(path, EISDIR);
  if (!statusError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw Failure(path.filename().string() + " is not a regular file");
  }
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(OpenForReading(path));
  if (!file) CannotOpen(path, errno);

  std::vector<std::uint8_t> bytes;
  try {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error)
      bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxFileBytes)));
    while (bytes.size() < kMaxFileBytes) {
      const std::size_t at = bytes.size();
      const std::size_t want = std::min(kChunkBytes, kMaxFileBytes - at);
      bytes.resize(at + want);
      errno = 0;
      const std::size_t got = std::fread(bytes.data() + at, 1, want, file.get());
      bytes.resize(at + got);
      if (got < want) {
        if (std::ferror(file.get())) {
          // A file that cannot be read at all (a folder, say) cannot be opened.
          if (bytes.empty()) CannotOpen(path, errno != 0 ? errno : EIO);
          throw Failure("Stream read error");
        }
        break;
      }
      // Something that is neither a BMP nor a PNG file is refused from its
      // first bytes.
      if (bytes.size() >= 14 && !(bytes[0] == 'B' && bytes[1] == 'M') && !(bytes[0] == 0x89 && bytes[1] == 'P')) break;
    }
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  return bytes;
}

void LoadFromMemory(Picture& picture, std::span<const std::uint8_t> bytes) {
  BmpImage image = DecodeBmp(bytes);
  picture.Replace(image.width, image.height, std::move(image.pixels));
}

void LoadFromFile(Picture& picture, const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = ReadPictureFile(path);
  LoadFromMemory(picture, bytes);
}

void LoadFromClipboardFormat(Picture& picture, std::uint16_t format, const ClipboardBitmap* data) {
  if (format != kCfBitmap || data == nullptr) throw Failure("Unsupported clipboard format");
  Picture::CheckSize(data->width, data->height);
  std::vector<ColorValue> pixels;
  try {
    pixels = data->pixels;
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  // Only the colour: an alpha byte would otherwise read as a system colour.
  for (ColorValue& c : pixels) c &= kRgbMask;
  picture.Replace(data->width, data->height, std::move(pixels));
}

}  // namespace tessaline
