#include "core/transforms.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/system_colors.h"

namespace tessaline {
namespace {

// Square tiles of this side keep a quarter turn's reads and writes within a
// few cache lines each, whichever way the buffer is walked.
constexpr std::int32_t kTile = 64;

PixelRect Clipped(const Picture& picture, const PixelRect& area) {
  return PixelRect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, picture.GetWidth()),
                   std::min(area.bottom, picture.GetHeight())};
}

ColorValue* RowOf(ColorValue* pixels, std::int32_t width, std::int32_t y) {
  return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
}

// The new grid's sides: 1 to kMaxSide each, as the size boxes would take them.
void CheckNewSize(std::int32_t width, std::int32_t height) {
  if (width < 1 || height < 1) {
    throw Failure("Invalid picture size " + std::to_string(width) + " x " + std::to_string(height));
  }
  Picture::CheckSize(width, height);
}

// An empty grid with room for width x height pixels, appended row by row so
// that no pixel is written twice.
std::vector<ColorValue> NewGrid(std::int32_t width, std::int32_t height) {
  std::vector<ColorValue> grid;
  try {
    grid.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  return grid;
}

// Rows [top, bottom) of the area's columns [left, right) in reverse order.
void ReverseRows(ColorValue* pixels, std::int32_t width, const PixelRect& columns, std::int32_t top,
                 std::int32_t bottom) {
  for (std::int32_t a = top, b = bottom - 1; a < b; ++a, --b) {
    ColorValue* upper = RowOf(pixels, width, a);
    std::swap_ranges(upper + columns.left, upper + columns.right, RowOf(pixels, width, b) + columns.left);
  }
}

// Where the old side starts on the new one for an anchor's column or row:
// 0 at the start, the difference at the end, half of it (towards zero) in
// the middle.
std::int32_t Offset(std::int32_t oldSide, std::int32_t newSide, int place) {
  if (place == 0) return 0;
  if (place == 2) return newSide - oldSide;
  return (newSide - oldSide) / 2;
}

// An in-place transpose of the n x n grid, a pair of tiles at a time.
void TransposeSquare(ColorValue* pixels, std::int32_t n) {
  for (std::int32_t ti = 0; ti < n; ti += kTile) {
    const std::int32_t iEnd = std::min(ti + kTile, n);
    for (std::int32_t tj = ti; tj < n; tj += kTile) {
      const std::int32_t jEnd = std::min(tj + kTile, n);
      for (std::int32_t i = ti; i < iEnd; ++i) {
        ColorValue* row = RowOf(pixels, n, i);
        for (std::int32_t j = std::max(tj, i + 1); j < jEnd; ++j) std::swap(row[j], RowOf(pixels, n, j)[i]);
      }
    }
  }
}

}  // namespace

void FlipHorizontal(Picture& picture, const PixelRect& area) {
  const PixelRect r = Clipped(picture, area);
  const std::int32_t width = picture.GetWidth();
  picture.EditInPlace(r, [&](ColorValue* pixels) {
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
      ColorValue* row = RowOf(pixels, width, y);
      std::reverse(row + r.left, row + r.right);
    }
  });
}

void FlipVertical(Picture& picture, const PixelRect& area) {
  const PixelRect r = Clipped(picture, area);
  const std::int32_t width = picture.GetWidth();
  picture.EditInPlace(r, [&](ColorValue* pixels) { ReverseRows(pixels, width, r, r.top, r.bottom); });
}

void Rotate180(Picture& picture, const PixelRect& area) {
  const PixelRect r = Clipped(picture, area);
  const std::int32_t width = picture.GetWidth();
  picture.EditInPlace(r, [&](ColorValue* pixels) {
    // Each row swaps with its mirror row read backwards; a middle row
    // turns on itself.
    std::int32_t a = r.top;
    std::int32_t b = r.bottom - 1;
    for (; a < b; ++a, --b) {
      ColorValue* upper = RowOf(pixels, width, a);
      std::swap_ranges(upper + r.left, upper + r.right, std::make_reverse_iterator(RowOf(pixels, width, b) + r.right));
    }
    if (a == b) {
      ColorValue* middle = RowOf(pixels, width, a);
      std::reverse(middle + r.left, middle + r.right);
    }
  });
}

void ShiftWrap(Picture& picture, const PixelRect& area, std::int32_t dx, std::int32_t dy) {
  const PixelRect r = Clipped(picture, area);
  if (r.IsEmpty()) return;
  const std::int32_t w = r.right - r.left;
  const std::int32_t h = r.bottom - r.top;
  // To the right and down by 0 to side - 1.
  const std::int32_t sx = (dx % w + w) % w;
  const std::int32_t sy = (dy % h + h) % h;
  if (sx == 0 && sy == 0) return;
  const std::int32_t width = picture.GetWidth();
  picture.EditInPlace(r, [&](ColorValue* pixels) {
    if (sx != 0) {
      for (std::int32_t y = r.top; y < r.bottom; ++y) {
        ColorValue* row = RowOf(pixels, width, y);
        std::rotate(row + r.left, row + r.right - sx, row + r.right);
      }
    }
    if (sy != 0) {
      // Three reversals of the row order turn it by sy, row for row.
      ReverseRows(pixels, width, r, r.top, r.bottom);
      ReverseRows(pixels, width, r, r.top, r.top + sy);
      ReverseRows(pixels, width, r, r.top + sy, r.bottom);
    }
  });
}

void RotateQuarter(Picture& picture, bool clockwise) {
  const std::int32_t w = picture.GetWidth();
  const std::int32_t h = picture.GetHeight();
  if (picture.IsEmpty()) {
    picture.ReplaceResolved(h, w, {});
    return;
  }
  if (w == h) {
    // A transpose, then the rows reversed (clockwise) or their order
    // (counter-clockwise): no second grid.
    picture.EditInPlace(PixelRect{0, 0, w, h}, [&](ColorValue* pixels) {
      TransposeSquare(pixels, w);
      if (clockwise) {
        for (std::int32_t y = 0; y < h; ++y) std::reverse(RowOf(pixels, w, y), RowOf(pixels, w, y) + w);
      } else {
        ReverseRows(pixels, w, PixelRect{0, 0, w, h}, 0, h);
      }
    });
    return;
  }
  // The new grid is h wide and w high, written a tile at a time.
  std::vector<ColorValue> grid;
  try {
    grid.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  const ColorValue* from = picture.Pixels().data();
  const std::size_t oldWidth = static_cast<std::size_t>(w);
  for (std::int32_t ty = 0; ty < w; ty += kTile) {
    const std::int32_t yEnd = std::min(ty + kTile, w);
    for (std::int32_t tx = 0; tx < h; tx += kTile) {
      const std::int32_t xEnd = std::min(tx + kTile, h);
      for (std::int32_t y = ty; y < yEnd; ++y) {
        ColorValue* to = RowOf(grid.data(), h, y);
        if (clockwise) {
          // New (x, y) is old (y, h - 1 - x).
          for (std::int32_t x = tx; x < xEnd; ++x) to[x] = from[static_cast<std::size_t>(h - 1 - x) * oldWidth + y];
        } else {
          // New (x, y) is old (w - 1 - y, x).
          for (std::int32_t x = tx; x < xEnd; ++x) to[x] = from[static_cast<std::size_t>(x) * oldWidth + (w - 1 - y)];
        }
      }
    }
  }
  picture.ReplaceResolved(h, w, std::move(grid));
}

void ResizeCanvas(Picture& picture, std::int32_t width, std::int32_t height, Anchor anchor, ColorValue fill) {
  CheckNewSize(width, height);
  const std::int32_t w = picture.IsEmpty() ? 0 : picture.GetWidth();
  const std::int32_t h = picture.IsEmpty() ? 0 : picture.GetHeight();
  if (width == w && height == h) return;
  const int place = static_cast<int>(anchor);
  const std::int32_t ox = Offset(w, width, place % 3);
  const std::int32_t oy = Offset(h, height, place / 3);
  // The old pixels that stay: new columns [x0, x1) and rows [y0, y1).
  const std::int32_t x0 = std::max(ox, 0);
  const std::int32_t x1 = std::min(width, ox + w);
  const std::int32_t y0 = std::max(oy, 0);
  const std::int32_t y1 = std::min(height, oy + h);
  const ColorValue color = ResolveColor(fill);
  std::vector<ColorValue> grid = NewGrid(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    if (y < y0 || y >= y1 || x0 >= x1) {
      grid.insert(grid.end(), static_cast<std::size_t>(width), color);
      continue;
    }
    const ColorValue* row = picture.Row(y - oy);
    grid.insert(grid.end(), static_cast<std::size_t>(x0), color);
    grid.insert(grid.end(), row + (x0 - ox), row + (x1 - ox));
    grid.insert(grid.end(), static_cast<std::size_t>(width - x1), color);
  }
  picture.ReplaceResolved(width, height, std::move(grid));
}

void ScaleNearest(Picture& picture, std::int32_t width, std::int32_t height) {
  CheckNewSize(width, height);
  if (picture.IsEmpty()) throw Failure("There is no picture to scale");
  const std::int32_t w = picture.GetWidth();
  const std::int32_t h = picture.GetHeight();
  if (width == w && height == h) return;
  // The old column under each new column's centre: (2x + 1) / 2 * w / width.
  std::vector<std::int32_t> columns(static_cast<std::size_t>(width));
  for (std::int32_t x = 0; x < width; ++x)
    columns[static_cast<std::size_t>(x)] =
        static_cast<std::int32_t>((std::int64_t{2} * x + 1) * w / (std::int64_t{2} * width));
  std::vector<ColorValue> grid = NewGrid(width, height);
  std::int32_t lastSource = -1;
  std::size_t lastStart = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    const auto source = static_cast<std::int32_t>((std::int64_t{2} * y + 1) * h / (std::int64_t{2} * height));
    const std::size_t start = grid.size();
    // The room was reserved: growing the grid moves nothing.
    grid.resize(start + static_cast<std::size_t>(width));
    ColorValue* to = grid.data() + start;
    if (source == lastSource) {
      // A row repeated when growing: copied whole.
      std::copy_n(grid.data() + lastStart, width, to);
    } else {
      const ColorValue* row = picture.Row(source);
      for (std::int32_t x = 0; x < width; ++x) to[x] = row[columns[static_cast<std::size_t>(x)]];
    }
    lastSource = source;
    lastStart = start;
  }
  picture.ReplaceResolved(width, height, std::move(grid));
}

void Crop(Picture& picture, const PixelRect& area) {
  const PixelRect r = Clipped(picture, area);
  if (picture.IsEmpty() || r.IsEmpty()) throw Failure("The area to crop lies outside the picture");
  if (r == PixelRect{0, 0, picture.GetWidth(), picture.GetHeight()}) return;
  std::vector<ColorValue> grid = NewGrid(r.right - r.left, r.bottom - r.top);
  for (std::int32_t y = r.top; y < r.bottom; ++y) grid.insert(grid.end(), picture.Row(y) + r.left, picture.Row(y) + r.right);
  picture.ReplaceResolved(r.right - r.left, r.bottom - r.top, std::move(grid));
}

}  // namespace tessaline
