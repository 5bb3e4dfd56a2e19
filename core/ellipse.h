#pragma once
// The Ellipse tool's shape: the ellipse inscribed in the box between two
// corner pixels.
//
// The outline is the midpoint ellipse of the box's pixel grid: one pixel
// wide, closed (each pixel touches the next by a side or a corner), with no
// pixel where a step along a side would do, and the same when mirrored left
// to right or top to bottom, for boxes of even and odd sides alike. It
// touches all four sides of its box and leaves none of it. A box one or two
// pixels wide or high has no inside: its ellipse is a line, or the whole
// box.
//
// The filled ellipse is the outline and every pixel inside it, row by row.
//
// Corners may be given in any order. The error terms of the walk are 64-bit
// products of the sides' squares, so a side longer than kMaxEllipseSide
// pixels (far more than a picture holds) is cut to it, the first corner
// staying where it is; the walk then takes at most a few steps per pixel of
// that side.

#include <cstdint>
#include <vector>

#include "core/color.h"
#include "core/drawing.h"
#include "core/picture.h"

namespace tessaline {

inline constexpr std::int32_t kMaxEllipseSide = 1 << 16;

// The outline's pixels, each once, sorted by row and then column.
std::vector<PixelPoint> EllipseOutlinePoints(PixelPoint a, PixelPoint b);

// Paints the outline of the ellipse in the box between a and b, where it
// lies in the picture. Returns the rectangle painted (empty when none).
PixelRect DrawEllipseOutline(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color);

// Paints the outline and the inside of that ellipse, where they lie in the
// picture.
PixelRect DrawFilledEllipse(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color);

}  // namespace tessaline
