#include "statements/icon_writer.h"

#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "core/failure.h"
#include "statements/hex.h"
#include "statements/png_codec.h"

namespace tessaline {
namespace {

constexpr ColorValue kIconTransparentPixel = 0xFF000000u;  // black, fourth sample 255

// The encoder's input for `count` pixels: four bytes a pixel, the pixel's
// value lowest byte first, so a ColorValue 0x00BBGGRR gives R, G, B, 0.
void PutIconRgba(const ColorValue* pixels, std::size_t count, ColorValue transparentColor, unsigned char* out) {
  for (std::size_t i = 0; i < count; ++i, out += 4) {
    const ColorValue v = pixels[i] == transparentColor ? kIconTransparentPixel : pixels[i];
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
  }
}

// The encoder's rows made from a picture's rows as the encoder reads them.
class IconRows final : public RgbaRows {
 public:
  explicit IconRows(const PictureRows& rows)
      : rows_(rows), rgba_(std::size_t{4} * static_cast<std::size_t>(rows.Width())) {}

  void ForEachRow(const std::function<bool(const unsigned char* rgba)>& row) const override {
    rows_.ForEachRow([&](const ColorValue* pixels) {
      PutIconRgba(pixels, static_cast<std::size_t>(rows_.Width()), rows_.TransparentColor(), rgba_.data());
      return row(rgba_.data());
    });
  }

 private:
  const PictureRows& rows_;
  mutable std::vector<unsigned char> rgba_;  // the row the encoder is reading
};

}  // namespace

std::vector<unsigned char> IconRgba(const Picture& picture, ColorValue transparentColor) {
  const auto pixels = picture.Pixels();
  std::vector<unsigned char> rgba(pixels.size() * 4);
  PutIconRgba(pixels.data(), pixels.size(), transparentColor, rgba.data());
  return rgba;
}

EncodedPng EncodeIconPng(const PictureRows& rows) {
  const IconRows rgba(rows);
  try {
    return EncodeRgbaPng(rgba, static_cast<unsigned>(rows.Width()), static_cast<unsigned>(rows.Height()));
  } catch (const PngEncoderFailed&) {
    throw Failure(kIconStatementFailed);
  }
}

namespace {

// "ICON name <hex>;" for the PNG, none for a picture without pixels.
std::string IconText(const EncodedPng& png, std::string_view name) {
  const std::string head = "ICON " + std::string(name) + " ";
  std::string text(head.size() + 2 * png.size + 1, '\0');
  char* p = text.data();
  std::memcpy(p, head.data(), head.size());
  p += head.size();
  for (std::size_t i = 0; i < png.size; ++i, p += 2) std::memcpy(p, kHexPairs[png.bytes[i]].data(), 2);
  *p = ';';
  return text;
}

}  // namespace

std::string WriteIconStatement(const Picture& picture, ColorValue transparentColor, std::string_view name) {
  // A PNG cannot have a width or height of 0: a picture without pixels
  // gets no PNG at all.
  if (picture.IsEmpty()) return IconText(EncodedPng{}, name);
  return WriteIconStatement(PictureGridRows(picture, transparentColor), name);
}

std::string WriteIconStatement(const PictureRows& rows, std::string_view name) {
  try {
    return IconText(EncodeIconPng(rows), name);
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

}  // namespace tessaline
