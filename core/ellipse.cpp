#include "core/ellipse.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/system_colors.h"

namespace tessaline {
namespace {

// b moved towards a until the box between them is at most kMaxEllipseSide
// pixels on each side.
PixelPoint LimitCorner(PixelPoint a, PixelPoint b) {
  auto limit = [](std::int32_t from, std::int32_t to) {
    const std::int64_t d = std::int64_t{to} - from;
    constexpr std::int64_t kMax = kMaxEllipseSide - 1;
    return static_cast<std::int32_t>(from + std::clamp(d, -kMax, kMax));
  };
  return {limit(a.x, b.x), limit(a.y, b.y)};
}

// Calls plot(x, y) for every pixel of the outline of a box at least as wide
// as high, some more than once.
//
// The walk goes from the middle rows out to the top and bottom, one
// quadrant's pixel mirrored to the other three. Its error term is the
// ellipse's implicit function at the next pixel's corner, for the box's
// sides measured between pixel centres (a across, b down), so that boxes of
// even sides have a centre between pixels and stay symmetric. A step is
// taken in y, in x or in both, whichever keeps the error smallest; a
// diagonal step is taken rather than two square ones, which is what keeps
// the outline one pixel thin.
template <typename Plot>
void WalkWideEllipse(PixelPoint first, PixelPoint second, Plot&& plot) {
  std::int64_t x0 = std::min(first.x, second.x);
  std::int64_t x1 = std::max(first.x, second.x);
  std::int64_t top = std::min(first.y, second.y);
  const std::int64_t a = x1 - x0;
  const std::int64_t b = std::max(first.y, second.y) - top;
  const std::int64_t oddB = b & 1;
  std::int64_t dx = 4 * (1 - a) * b * b;
  std::int64_t dy = 4 * (oddB + 1) * a * a;
  std::int64_t err = dx + dy + oddB * a * a;
  // y0 walks down from the middle, y1 up; with an odd b (an even number of
  // rows) they start on the two middle rows.
  std::int64_t y0 = top + (b + 1) / 2;
  std::int64_t y1 = y0 - oddB;
  const std::int64_t stepY = 8 * a * a;
  const std::int64_t stepX = 8 * b * b;
  auto put = [&](std::int64_t x, std::int64_t y) {
    plot(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  };
  bool middleRows = oddB != 0 && b >= 3;
  do {
    put(x1, y0);
    put(x0, y0);
    put(x0, y1);
    put(x1, y1);
    const std::int64_t e2 = 2 * err;
    // From the two middle rows the first step always leaves them: a step
    // along them would put a 2 x 2 block of pixels at each end.
    if (e2 <= dy || middleRows) {
      middleRows = false;
      ++y0;
      --y1;
      dy += stepY;
      err += dy;
    }
    if (e2 >= dx || 2 * err > dy) {
      ++x0;
      --x1;
      dx += stepX;
      err += dx;
    }
  } while (x0 <= x1);
  // A box one or two pixels wide ends the walk before its top and bottom
  // rows: the tips are the columns' rest.
  while (y0 - y1 <= b) {
    put(x0 - 1, y0);
    put(x1 + 1, y0);
    put(x0 - 1, y1);
    put(x1 + 1, y1);
    ++y0;
    --y1;
  }
}

// Calls plot(x, y) for every pixel of the outline, some more than once. The
// walk's steps favour its x axis, so a box higher than wide is walked on
// its side and turned back: the box turned a quarter gives the same ellipse
// turned a quarter.
template <typename Plot>
void WalkEllipse(PixelPoint first, PixelPoint second, Plot&& plot) {
  second = LimitCorner(first, second);
  const std::int64_t width = std::abs(std::int64_t{second.x} - first.x);
  const std::int64_t height = std::abs(std::int64_t{second.y} - first.y);
  if (height > width) {
    WalkWideEllipse({first.y, first.x}, {second.y, second.x}, [&](std::int32_t x, std::int32_t y) { plot(y, x); });
  } else {
    WalkWideEllipse(first, second, plot);
  }
}

// The leftmost and rightmost outline pixel of each row of the box, for the
// filled ellipse and for the outline's painting row by row.
struct RowSpans {
  std::int32_t top = 0;
  std::vector<std::int32_t> left;
  std::vector<std::int32_t> right;
};

// Only rows [rowLow, rowHigh) are kept, so that an ellipse far larger than
// the picture costs no more memory than the picture's height.
RowSpans SpansOf(PixelPoint a, PixelPoint b, std::int32_t rowLow, std::int32_t rowHigh) {
  RowSpans spans;
  const PixelPoint limited = LimitCorner(a, b);
  const std::int32_t top = std::max(std::min(a.y, limited.y), rowLow);
  const std::int32_t bottom = std::min(std::max(a.y, limited.y), rowHigh - 1);
  if (top > bottom) return spans;
  spans.top = top;
  const auto rows = static_cast<std::size_t>(std::int64_t{bottom} - top + 1);
  spans.left.assign(rows, std::numeric_limits<std::int32_t>::max());
  spans.right.assign(rows, std::numeric_limits<std::int32_t>::min());
  WalkEllipse(a, b, [&](std::int32_t x, std::int32_t y) {
    if (y < top || y > bottom) return;
    const auto row = static_cast<std::size_t>(y - top);
    spans.left[row] = std::min(spans.left[row], x);
    spans.right[row] = std::max(spans.right[row], x);
  });
  return spans;
}

void Include(PixelRect& rect, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  if (rect.IsEmpty()) {
    rect = {left, top, right, bottom};
    return;
  }
  rect = {std::min(rect.left, left), std::min(rect.top, top), std::max(rect.right, right),
          std::max(rect.bottom, bottom)};
}

}  // namespace

std::vector<PixelPoint> EllipseOutlinePoints(PixelPoint a, PixelPoint b) {
  std::vector<PixelPoint> points;
  WalkEllipse(a, b, [&](std::int32_t x, std::int32_t y) { points.push_back({x, y}); });
  std::sort(points.begin(), points.end(),
            [](PixelPoint p, PixelPoint q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

PixelRect DrawEllipseOutline(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color) {
  PixelRect painted;
  if (picture.IsEmpty()) return painted;
  WalkEllipse(a, b, [&](std::int32_t x, std::int32_t y) {
    if (!picture.Contains(x, y)) return;
    picture.SetPixel(x, y, color);
    Include(painted, x, y, x + 1, y + 1);
  });
  return painted;
}

PixelRect DrawFilledEllipse(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color) {
  PixelRect painted;
  if (picture.IsEmpty()) return painted;
  const RowSpans spans = SpansOf(a, b, 0, picture.GetHeight());
  const std::vector<ColorValue> row(static_cast<std::size_t>(picture.GetWidth()), ResolveColor(color));
  for (std::size_t i = 0; i < spans.left.size(); ++i) {
    const std::int32_t y = spans.top + static_cast<std::int32_t>(i);
    const std::int32_t left = std::max(spans.left[i], 0);
    const auto right =
        static_cast<std::int32_t>(std::min(std::int64_t{spans.right[i]} + 1, std::int64_t{picture.GetWidth()}));
    if (left >= right) continue;
    picture.WriteRun(left, y, row.data(), right - left);
    Include(painted, left, y, right, y + 1);
  }
  return painted;
}

}  // namespace tessaline
