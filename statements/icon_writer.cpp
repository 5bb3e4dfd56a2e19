#include "statements/icon_writer.h"

#include <cstring>
#include <new>
#include <vector>

#include "core/failure.h"
#include "statements/hex.h"
#include "statements/png_codec.h"

namespace tessaline {
namespace {

constexpr ColorValue kIconTransparentPixel = 0xFF000000u;  // black, fourth sample 255

}  // namespace

// The encoder's input: four bytes a pixel, the pixel's value lowest byte
// first, so a ColorValue 0x00BBGGRR gives R, G, B, 0.
std::vector<unsigned char> IconRgba(const Picture& picture, ColorValue transparentColor) {
  const auto pixels = picture.Pixels();
  std::vector<unsigned char> rgba(pixels.size() * 4);
  unsigned char* out = rgba.data();
  for (const ColorValue c : pixels) {
    const ColorValue v = c == transparentColor ? kIconTransparentPixel : c;
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
    out += 4;
  }
  return rgba;
}

EncodedPng EncodeIconPng(const std::vector<unsigned char>& rgba, std::int32_t width, std::int32_t height) {
  try {
    return EncodeRgbaPng(rgba.data(), static_cast<unsigned>(width), static_cast<unsigned>(height));
  } catch (const Failure&) {
    throw Failure(kIconStatementFailed);
  }
}

std::string WriteIconStatement(const Picture& picture, ColorValue transparentColor, std::string_view name) {
  try {
    EncodedPng png;
    // A PNG cannot have a width or height of 0: a picture without pixels
    // gets no PNG at all.
    if (!picture.IsEmpty()) {
      png = EncodeIconPng(IconRgba(picture, transparentColor), picture.GetWidth(), picture.GetHeight());
    }
    const std::string head = "ICON " + std::string(name) + " ";
    std::string text(head.size() + 2 * png.size + 1, '\0');
    char* p = text.data();
    std::memcpy(p, head.data(), head.size());
    p += head.size();
    for (std::size_t i = 0; i < png.size; ++i, p += 2) std::memcpy(p, kHexPairs[png.bytes[i]].data(), 2);
    *p = ';';
    return text;
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

}  // namespace tessaline
