#include "core/bucket_fill.h"

#include <algorithm>
#include <vector>

#include "core/system_colors.h"

namespace tessaline {
namespace {

// A stretch [left, right] (both inclusive) of row y whose pixels may start
// new parts of the region; the stretch was found next to row y - dy, the
// row it came from. Any target-coloured pixel there joins the region.
struct Segment {
  std::int32_t left;
  std::int32_t right;
  std::int32_t y;
  std::int32_t dy;  // +1 or -1
};

}  // namespace

PixelRect BucketFill(Picture& picture, PixelPoint seed, ColorValue color) {
  if (!picture.Contains(seed.x, seed.y)) return {};
  const ColorValue target = picture.GetPixel(seed.x, seed.y);
  const ColorValue fill = ResolveColor(color);
  if (fill == target) return {};

  const std::int32_t width = picture.GetWidth();
  const std::int32_t height = picture.GetHeight();
  // Runs are written from this row of the new colour. A filled pixel no
  // longer has the target colour, which is what keeps the fill from
  // visiting a pixel twice: the picture itself is the visited set.
  const std::vector<ColorValue> fillRow(static_cast<std::size_t>(width), fill);
  PixelRect changed{seed.x, seed.y, seed.x + 1, seed.y + 1};

  std::vector<Segment> stack;
  auto push = [&](std::int32_t left, std::int32_t right, std::int32_t y, std::int32_t dy) {
    if (y >= 0 && y < height) stack.push_back({left, right, y, dy});
  };
  // The seed's row, going on downwards, and the row above it, going up.
  push(seed.x, seed.x, seed.y, 1);
  push(seed.x, seed.x, seed.y - 1, -1);

  while (!stack.empty()) {
    Segment s = stack.back();
    stack.pop_back();
    // Row pointers stay valid: WriteRun never resizes the grid.
    const ColorValue* row = picture.Row(s.y);
    std::int32_t x1 = s.left;
    std::int32_t start = x1;
    // A run that covers the stretch's left end may reach further left,
    // beyond what the row it came from knows of: the part past its end
    // must be looked at from this row's side too.
    if (row[x1] == target) {
      while (start > 0 && row[start - 1] == target) --start;
      if (start < s.left) push(start, s.left - 1, s.y - s.dy, -s.dy);
    }
    while (x1 <= s.right) {
      while (x1 < width && row[x1] == target) ++x1;
      if (x1 > start) {
        // [start, x1) is a run of the region.
        picture.WriteRun(start, s.y, fillRow.data(), x1 - start);
        changed.left = std::min(changed.left, start);
        changed.right = std::max(changed.right, x1);
        changed.top = std::min(changed.top, s.y);
        changed.bottom = std::max(changed.bottom, s.y + 1);
        push(start, x1 - 1, s.y + s.dy, s.dy);
        // The same on the right: a run past the stretch's right end.
        if (x1 - 1 > s.right) push(s.right + 1, x1 - 1, s.y - s.dy, -s.dy);
      }
      // On to the next target-coloured pixel within the stretch.
      ++x1;
      while (x1 < s.right && row[x1] != target) ++x1;
      start = x1;
    }
  }
  return changed;
}

}  // namespace tessaline
