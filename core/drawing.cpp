/*
 * Paints lines and rectangles into a Picture and reports the bounds of what was painted. Lines go
 * pixel by pixel through SetPixel; horizontal edges and fills go a row at a time through
 * RowPainter. Rectangles are first normalised by RectBetween, then clipped, and an empty clip ends
 * the call before any write.
 */
#include "core/drawing.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/system_colors.h"

namespace tessaline {
namespace {

// Grows `rect` to hold [left, right) x [top, bottom).
void Include(PixelRect& rect, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  // An empty rectangle is replaced, not merged, or its corners would stretch the result towards
  // them.
  if (rect.IsEmpty()) {
    rect = {left, top, right, bottom};
    return;
  }
  rect = {std::min(rect.left, left), std::min(rect.top, top), std::max(rect.right, right),
          std::max(rect.bottom, bottom)};
}

PixelRect ClipToPicture(const Picture& picture, const PixelRect& rect) {
  if (picture.IsEmpty()) return {};
  const PixelRect clipped{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, picture.GetWidth()),
                          std::min(rect.bottom, picture.GetHeight())};
  return clipped.IsEmpty() ? PixelRect{} : clipped;
}

// Row writes of one colour: WriteRun takes a run of colours, so one row's
// worth is made once and written from for every row.
class RowPainter {
 public:
  // The colour is resolved here once, as WriteRun is handed finished colours. No later run may be
  // longer than `longest`, since Paint reads that many entries from the row.
  RowPainter(Picture& picture, ColorValue color, std::int32_t longest)
      : picture_(picture), row_(static_cast<std::size_t>(std::max(longest, 0)), ResolveColor(color)) {}

  // [left, right) of row y, already clipped to the picture.
  void Paint(std::int32_t y, std::int32_t left, std::int32_t right) {
    picture_.WriteRun(left, y, row_.data(), right - left);
  }

 private:
  Picture& picture_;
  std::vector<ColorValue> row_;
};

}  // namespace

PixelRect DrawLine(Picture& picture, PixelPoint from, PixelPoint to, ColorValue color) {
  PixelRect painted;
  if (picture.IsEmpty()) return painted;
  const line_internal::LinePath path(from, to);
  std::int64_t first = 0;
  std::int64_t last = 0;
  // Clips along the longer axis only, so the walk still tests each pixel for the other axis. A
  // line from (-3, 2) to (12, 2) in a picture 10 wide walks steps 3 to 12, which are x 0 to 9.
  path.ClipMajor(0, path.XMajor() ? picture.GetWidth() : picture.GetHeight(), first, last);
  path.Walk(first, last, [&](std::int32_t x, std::int32_t y) {
    if (!picture.Contains(x, y)) return;
    picture.SetPixel(x, y, color);
    Include(painted, x, y, x + 1, y + 1);
  });
  return painted;
}

// The exclusive edge is one past the larger corner, except at the largest coordinate, where adding
// one would overflow.
PixelRect RectBetween(PixelPoint a, PixelPoint b) {
  constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
  const std::int32_t right = std::max(a.x, b.x);
  const std::int32_t bottom = std::max(a.y, b.y);
  return {std::min(a.x, b.x), std::min(a.y, b.y), right == kLargest ? right : right + 1,
          bottom == kLargest ? bottom : bottom + 1};
}

// Edges are taken from the unclipped rectangle, so a side outside the picture is left out instead
// of being drawn along the picture's border. Corners (-2, 1) and (3, 4) in a 10 x 10 picture paint
// x 0 to 3 of rows 1 and 4, then x 3 of rows 2 and 3. A picture lying wholly inside the outline
// gets nothing, and the result is empty.
PixelRect DrawRectOutline(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color) {
  const PixelRect rect = RectBetween(a, b);
  const PixelRect clipped = ClipToPicture(picture, rect);
  if (clipped.IsEmpty()) return {};
  RowPainter painter(picture, color, clipped.right - clipped.left);
  PixelRect painted;
  // The first and last rows whole, where they lie in the picture.
  for (const std::int32_t y : {rect.top, rect.bottom - 1}) {
    if (y < clipped.top || y >= clipped.bottom) continue;
    painter.Paint(y, clipped.left, clipped.right);
    Include(painted, clipped.left, y, clipped.right, y + 1);
    if (rect.bottom - 1 == rect.top) break;  // one row: the first is the last
  }
  // The columns between them.
  const std::int32_t top = std::max(rect.top + 1, clipped.top);
  // The first and last rows are excluded, so corner pixels are not written a second time; a
  // rectangle of one or two rows leaves no column part.
  const std::int32_t bottom = std::min(rect.bottom - 1, clipped.bottom);
  if (top < bottom) {
    for (const std::int32_t x : {rect.left, rect.right - 1}) {
      if (x < clipped.left || x >= clipped.right) continue;
      for (std::int32_t y = top; y < bottom; ++y) picture.SetPixel(x, y, color);
      Include(painted, x, top, x + 1, bottom);
      // Both edges are the same column here, and a second pass would write it again.
      if (rect.right - 1 == rect.left) break;  // one column
    }
  }
  return painted;
}

PixelRect DrawFilledRect(Picture& picture, PixelPoint a, PixelPoint b, ColorValue color) {
  const PixelRect clipped = ClipToPicture(picture, RectBetween(a, b));
  if (clipped.IsEmpty()) return {};
  RowPainter painter(picture, color, clipped.right - clipped.left);
  for (std::int32_t y = clipped.top; y < clipped.bottom; ++y) painter.Paint(y, clipped.left, clipped.right);
  // Every row of the clipped rectangle was painted in full, so it is itself the painted area.
  return clipped;
}

}  // namespace tessaline
