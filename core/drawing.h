#pragma once
// The shapes the drawing tools paint: lines and rectangles between two
// pixels.
//
// Lines are Bresenham lines: one pixel for every column of a line that is
// wider than high (for every row of one that is higher than wide), the one
// nearest to the ideal line through the two pixels' centres. Where the
// ideal line passes exactly between two pixels, the one with the larger
// coordinate is taken, whichever end the line starts from, so a line from
// A to B covers the same pixels as one from B to A: the Line tool's line
// does not change when the drag goes the other way. A stroke joins
// successive mouse positions with such lines, so a fast drag still paints
// a solid, 8-connected line.
//
// Rectangles are given by two corner pixels in any order; both corners
// belong to the rectangle.
//
// The painting functions write through the Picture's public writing
// functions, so a change listener sees every change and a change recorder
// (the undo history) keeps what they overwrite. They clip to the picture,
// and each returns the rectangle of pixels it painted (empty when it
// painted none), for a caller that wants to know what it touched.

#include <cstdint>
#include <cstdlib>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline {

struct PixelPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

namespace line_internal {

// The steps of a line along its longer axis ("major"), with the offset on
// the other axis ("minor") kept by Bresenham's error term. Coordinates are
// 64-bit inside so that ends anywhere in the 32-bit range work.
class LinePath {
 public:
  LinePath(PixelPoint from, PixelPoint to)
      : xMajor_(std::abs(std::int64_t{to.x} - from.x) >= std::abs(std::int64_t{to.y} - from.y)),
        major0_(xMajor_ ? from.x : from.y),
        minor0_(xMajor_ ? from.y : from.x),
        majorStep_((xMajor_ ? to.x >= from.x : to.y >= from.y) ? 1 : -1),
        minorStep_((xMajor_ ? to.y >= from.y : to.x >= from.x) ? 1 : -1),
        majorLength_(static_cast<std::uint64_t>(std::abs(std::int64_t{xMajor_ ? to.x : to.y} - major0_))),
        minorLength_(static_cast<std::uint64_t>(std::abs(std::int64_t{xMajor_ ? to.y : to.x} - minor0_))) {}

  // The number of pixels: one more than the number of steps.
  std::int64_t PixelCount() const { return static_cast<std::int64_t>(majorLength_) + 1; }

  // Steps `first` to `last` (step 0 is `from`, step PixelCount() - 1 is
  // `to`) whose major coordinate lies in [low, high), for a caller that
  // only wants the part inside a picture. Sets first > last when none do.
  void ClipMajor(std::int64_t low, std::int64_t high, std::int64_t& first, std::int64_t& last) const {
    // Step i lies at major0_ + majorStep_ * i.
    std::int64_t from = majorStep_ > 0 ? low - major0_ : major0_ - (high - 1);
    std::int64_t to = majorStep_ > 0 ? high - 1 - major0_ : major0_ - low;
    first = from > 0 ? from : 0;
    last = to < PixelCount() - 1 ? to : PixelCount() - 1;
  }

  bool XMajor() const { return xMajor_; }

  // Calls plot(x, y) for steps first to last, in that order.
  template <typename Plot>
  void Walk(std::int64_t first, std::int64_t last, Plot&& plot) const {
    if (first > last) return;
    const auto major = static_cast<std::int64_t>(majorLength_);
    const auto minor = static_cast<std::int64_t>(minorLength_);
    // At step i the ideal minor offset is t = i * minor / major; the pixel
    // is at round(t). A tie (t ending in one half) rounds towards the larger
    // coordinate: up when the line runs towards larger minor coordinates,
    // down otherwise. The error term is e = 2 * i * minor - (2k + 1) * major
    // for offset k: positive when t lies beyond k + 1/2.
    const bool tieSteps = minorStep_ > 0;
    std::int64_t k = 0;
    std::int64_t e = -major;
    if (first > 0) {
      // The offset at `first` straight from t, in unsigned 64 bits: the
      // product of two lengths below 2^32 fits.
      const std::uint64_t product = static_cast<std::uint64_t>(first) * minorLength_;
      k = static_cast<std::int64_t>(product / majorLength_);
      e = 2 * static_cast<std::int64_t>(product % majorLength_) - major;
      if (e > 0 || (e == 0 && tieSteps)) {
        ++k;
        e -= 2 * major;
      }
    }
    for (std::int64_t i = first;; ++i) {
      const std::int64_t a = major0_ + majorStep_ * i;
      const std::int64_t b = minor0_ + minorStep_ * k;
      if (xMajor_) {
        plot(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
      } else {
        plot(static_cast<std::int32_t>(b), static_cast<std::int32_t>(a));
      }
      if (i == last) break;
      e += 2 * minor;
      if (e > 0 || (e == 0 && tieSteps)) {
        ++k;
        e -= 2 * major;
      }
    }
  }

 private:
  bool xMajor_;
  std::int64_t major0_;
  std::int64_t minor0_;
  std::int64_t majorStep_;
  std::int64_t minorStep_;
  std::uint64_t majorLength_;
  std::uint64_t minorLength_;
};

}  // namespace line_internal

// Calls plot(x, y) (x and y std::int32_t) for every pixel of the line from
// `from` to `to`, in order from `from`, each pixel once; the line of a
// point to itself is that one pixel. There are max(|dx|, |dy|) + 1 pixels,
// each a step from the last along the longer axis.
template <typename Plot>
void ForEachLinePixel(PixelPoint from, PixelPoint to, Plot&& plot) {
  const line_internal::LinePath path(from, to);
  path.Walk(0, path.PixelCount() - 1, plot);
}

// Paints the pixels of the line from `from` to `to` that lie in the
// picture with `color` (resolved as SetPixel does). The ends may lie
// anywhere: only the part of the line inside the picture is walked.
PixelRect DrawLine(Picture& picture, PixelPoint from, PixelPoint to, ColorValue color);

// The rectangle with corner pixels a and b, in any order, both inside it
// (right and bottom exclusive, as PixelRect is). A corner at the largest
// 32-bit coordinate leaves that row or column out.
PixelRect RectBetween(PixelPoint a, PixelPoint b);

// Paints the one-pixel border of RectBetween(a, b): its first and last row
// and its first and last column, where they lie in the picture. A
// rectangle one pixel wide or high is a line, one pixel a point.
PixelRect DrawRectOutline(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color);

// Paints all of RectBetween(a, b) that lies in the picture.
PixelRect DrawFilledRect(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color);

}  // namespace tessaline
