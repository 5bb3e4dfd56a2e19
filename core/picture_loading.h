#pragma once
// Loading a whole new picture from outside: a BMP file, BMP bytes in memory,
// or a bitmap the editor took from the clipboard.
//
// Every load decodes into a new grid and swaps it in with Picture::Replace
// only when nothing failed: on a failure the Picture keeps its size, its
// pixels and its BrushColor, and gives no notice. A successful load keeps
// BrushColor and gives one notice for the whole grid.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline {

// Reads the file at `path` as a BMP file (see bmp_reader.h for the rules).
// A file that cannot be opened fails with "Cannot open file "<full path>".
// <the system's reason>". The file's name and extension play no part.
void LoadFromFile(Picture& picture, const std::filesystem::path& path);

// The bytes of a picture file, as LoadFromFile reads them: at most as many
// as the largest picture needs (a longer file is cut there), and only the
// first megabyte of a file that is neither BMP nor PNG. Fails with "Cannot
// open file ..." as LoadFromFile does, and with "<name> is not a regular
// file" for a pipe, a socket or a device, which are never opened.
std::vector<std::uint8_t> ReadPictureFile(const std::filesystem::path& path);

// The same on bytes already in memory.
void LoadFromMemory(Picture& picture, std::span<const std::uint8_t> bytes);

// The clipboard's bitmap format number, the only one the editor loads.
inline constexpr std::uint16_t kCfBitmap = 2;

// A bitmap as the editor's clipboard layer hands it over. Pixels run row by
// row from the top row; a top byte (alpha) is ignored.
struct ClipboardBitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<ColorValue> pixels{};
};

// Fails with "Unsupported clipboard format" unless `format` is kCfBitmap and
// `data` is given; a bitmap beyond the Picture's bound fails as a size change
// does ("Out of system resources"). Otherwise the Picture becomes a copy of
// the bitmap in its 24-bit colours.
void LoadFromClipboardFormat(Picture& picture, std::uint16_t format, const ClipboardBitmap* data);

}  // namespace tessaline
