#include "statements/icon_reader.h"

#include <cstring>
#include <string>

#include "core/failure.h"
#include "core/picture.h"
#include "core/size_text.h"
#include "core/byte_swap.h"
#include "statements/hex_digits.h"
#include "statements/importing_scope.h"
#include "statements/png_codec.h"

namespace tessaline {
namespace {

constexpr std::size_t kNameStart = 5;  // the sixth character: "ICON" and one more come first

// The run of hexadecimal digits that stands after the name and the spaces
// behind it.
std::string_view DigitRun(std::string_view text) {
  std::size_t p = kNameStart;
  while (p < text.size() && text[p] != ' ') ++p;
  while (p < text.size() && text[p] == ' ') ++p;
  if (p >= text.size()) return {};
  std::size_t end = p;
  while (text.size() - end >= 16) {
    const int digits = ReadLeadingDigits16(text.data() + end).count;
    end += static_cast<std::size_t>(digits);
    if (digits < 16) return text.substr(p, end - p);
  }
  while (end < text.size() && HexDigitValue(text[end]) >= 0) ++end;
  return text.substr(p, end - p);
}

// The value a decoded pixel gives the Picture: the four samples as one
// little-endian number, so a pixel the writer made with alpha 0 is its
// colour again, except that the writer's transparent pixel, black with
// alpha 255, takes the transparent colour.
ColorValue PixelValue(const unsigned char* rgba, ColorValue transparent) {
  const ColorValue v = ColorValue{rgba[0]} | (ColorValue{rgba[1]} << 8) |
                       (ColorValue{rgba[2]} << 16) | (ColorValue{rgba[3]} << 24);
  return v == 0xFF000000u ? transparent : v;
}

}  // namespace

std::vector<unsigned char> HexPairsToBytes(std::string_view digits) {
  std::vector<unsigned char> bytes((digits.size() + 1) / 2);
  auto value = [](char c) {
    const int d = HexDigitValue(c);
    return d < 0 ? 0u : static_cast<unsigned>(d);
  };
  const char* in = digits.data();
  unsigned char* out = bytes.data();
  std::size_t left = digits.size();
  for (; left >= 16; left -= 16, in += 16, out += 8) {
    const LeadingDigits sixteen = ReadLeadingDigits16(in);
    if (sixteen.count < 16) break;  // not all digits: the careful way below
    const std::uint64_t eight = ByteSwap64(sixteen.value);  // the first byte the highest
    std::memcpy(out, &eight, 8);
  }
  for (; left >= 2; left -= 2, in += 2) *out++ = static_cast<unsigned char>(value(in[0]) << 4 | value(in[1]));
  if (left == 1) *out = static_cast<unsigned char>(value(in[0]) << 4);
  return bytes;
}

ReadReport ReadIconStatement(std::string_view text, EditorState& editor) {
  const std::vector<unsigned char> png = HexPairsToBytes(DigitRun(text));
  const auto image = DecodeRgbaPng(png.data(), png.size(), Picture::kMaxSide);
  if (!image) {
    const auto size = InspectPngSize(png.data(), png.size());
    if (size && (size->width > Picture::kMaxSide || size->height > Picture::kMaxSide)) {
      return {false, 0, PictureTooLargeText(size->width, size->height)};
    }
    return {false, 0, "The ICON statement holds no valid PNG image"};
  }

  const auto width = static_cast<std::int32_t>(image->width);
  const auto height = static_cast<std::int32_t>(image->height);
  editor.SetWidthText(std::to_string(width));
  editor.SetHeightText(std::to_string(height));
  Picture& picture = editor.GetPicture();
  // The size change swallows its failures; one that could not make the grid
  // leaves the Picture at another size, into which nothing is read.
  if (picture.GetWidth() != width || picture.GetHeight() != height) return {false, 0, OutOfResources().what()};

  ImportingScope importing(editor);
  const ColorValue transparent = editor.TransparentColor();
  const unsigned char* pixel = image->rgba.get();
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x, pixel += 4) picture.SetPixel(x, y, PixelValue(pixel, transparent));
  importing.End();
  return {true, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), {}};
}

}  // namespace tessaline
