#pragma once
// A picture's pixels handed out a row at a time, top row first, for writers
// that never need the whole grid at once: the converter writes a statement
// straight from the rows of a BMP or PNG file, holding the file and a row
// where a Picture would hold every pixel again.
//
// Transparency travels with the rows as one value, TransparentColor(): a
// pixel is transparent when all 32 bits of it equal that value, as the
// statement writers compare with a Picture's transparent colour. The value
// may lie outside the 24-bit colours (a PNG's transparent pixels get a flag
// above their channels), so that no colour in the picture is taken for it.

#include <cstdint>
#include <functional>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline {

class PictureRows {
 public:
  // Gets one row of Width() colours, valid during the call only; returns
  // false to stop the reading after it.
  using RowVisitor = std::function<bool(const ColorValue* row)>;

  virtual ~PictureRows() = default;
  PictureRows(const PictureRows&) = delete;
  PictureRows& operator=(const PictureRows&) = delete;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  ColorValue TransparentColor() const { return transparentColor_; }

  // Hands each row, from the top, to `visit`, until the last one or until
  // `visit` returns false. Every call starts again at the top, so a writer
  // may read the rows more than once. What reading the rows throws passes
  // on (the sources below check their input whole before the first row).
  virtual void ForEachRow(const RowVisitor& visit) const = 0;

 protected:
  PictureRows(std::int32_t width, std::int32_t height, ColorValue transparentColor)
      : width_(width), height_(height), transparentColor_(transparentColor) {}

 private:
  std::int32_t width_;
  std::int32_t height_;
  ColorValue transparentColor_;
};

// The rows of a Picture in memory, which must outlive them; pixels equal to
// `transparentColor` are the transparent ones.
class PictureGridRows final : public PictureRows {
 public:
  PictureGridRows(const Picture& picture, ColorValue transparentColor)
      : PictureRows(picture.GetWidth(), picture.GetHeight(), transparentColor), picture_(picture) {}

  void ForEachRow(const RowVisitor& visit) const override {
    if (picture_.IsEmpty()) return;
    for (std::int32_t y = 0; y < Height(); ++y)
      if (!visit(picture_.Row(y))) return;
  }

 private:
  const Picture& picture_;
};

}  // namespace tessaline
