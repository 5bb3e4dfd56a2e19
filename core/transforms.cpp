#include "core/transforms.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/simd.h"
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

// A quarter turn moves every pixel across rows: blocks of 4 x 4 pixels go
// through vector registers when SSE2 is there (four times the speed of one
// pixel at a time at 8192 x 8192), the rest one pixel at a time.
constexpr std::int32_t kBlock = 4;

#if defined(TESSALINE_SSE2)
using Quad = __m128i;
inline Quad Load(const ColorValue* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(ColorValue* p, Quad q) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), q); }
// c[m] = (r0[m], r1[m], r2[m], r3[m]).
inline void Transpose(Quad r0, Quad r1, Quad r2, Quad r3, Quad c[4]) {
  const Quad t0 = _mm_unpacklo_epi32(r0, r1);
  const Quad t1 = _mm_unpacklo_epi32(r2, r3);
  const Quad t2 = _mm_unpackhi_epi32(r0, r1);
  const Quad t3 = _mm_unpackhi_epi32(r2, r3);
  c[0] = _mm_unpacklo_epi64(t0, t1);
  c[1] = _mm_unpackhi_epi64(t0, t1);
  c[2] = _mm_unpacklo_epi64(t2, t3);
  c[3] = _mm_unpackhi_epi64(t2, t3);
}
#else
struct Quad {
  ColorValue v[4];
};
inline Quad Load(const ColorValue* p) { return Quad{{p[0], p[1], p[2], p[3]}}; }
inline void Store(ColorValue* p, Quad q) { std::copy(q.v, q.v + 4, p); }
inline void Transpose(Quad r0, Quad r1, Quad r2, Quad r3, Quad c[4]) {
  for (int m = 0; m < 4; ++m) c[m] = Quad{{r0.v[m], r1.v[m], r2.v[m], r3.v[m]}};
}
#endif

// Swaps the 4 x 4 block at (x, y) with the transpose of the one at (y, x);
// on the diagonal, transposes it in place.
void TransposeBlocks(ColorValue* pixels, std::int32_t n, std::int32_t x, std::int32_t y) {
  Quad p[4];
  Transpose(Load(RowOf(pixels, n, y) + x), Load(RowOf(pixels, n, y + 1) + x), Load(RowOf(pixels, n, y + 2) + x),
            Load(RowOf(pixels, n, y + 3) + x), p);
  if (x == y) {
    for (int k = 0; k < 4; ++k) Store(RowOf(pixels, n, y + k) + x, p[k]);
    return;
  }
  Quad q[4];
  Transpose(Load(RowOf(pixels, n, x) + y), Load(RowOf(pixels, n, x + 1) + y), Load(RowOf(pixels, n, x + 2) + y),
            Load(RowOf(pixels, n, x + 3) + y), q);
  for (int k = 0; k < 4; ++k) {
    Store(RowOf(pixels, n, x + k) + y, p[k]);
    Store(RowOf(pixels, n, y + k) + x, q[k]);
  }
}

// An in-place transpose of the n x n grid, a pair of tiles at a time.
void TransposeSquare(ColorValue* pixels, std::int32_t n) {
  const std::int32_t whole = n - n % kBlock;  // the side the blocks cover
  for (std::int32_t ti = 0; ti < whole; ti += kTile) {
    const std::int32_t iEnd = std::min(ti + kTile, whole);
    for (std::int32_t tj = ti; tj < whole; tj += kTile) {
      const std::int32_t jEnd = std::min(tj + kTile, whole);
      for (std::int32_t i = ti; i < iEnd; i += kBlock)
        for (std::int32_t j = std::max(tj, i); j < jEnd; j += kBlock) TransposeBlocks(pixels, n, j, i);
    }
  }
  // The pairs with a column beyond the blocks.
  for (std::int32_t i = 0; i < n; ++i) {
    ColorValue* row = RowOf(pixels, n, i);
    for (std::int32_t j = std::max(whole, i + 1); j < n; ++j) std::swap(row[j], RowOf(pixels, n, j)[i]);
  }
}

// The w x h grid `from` turned a quarter into `to`, h wide and w high. The
// new grid is written in bands of kBand columns (old rows), so that the old
// rows a band reads stay within reach of the address cache.
constexpr std::int32_t kBand = 256;

void TurnInto(const ColorValue* from, std::int32_t w, std::int32_t h, ColorValue* to, bool clockwise) {
  // New (x, y) is old (y, h - 1 - x) clockwise, old (w - 1 - y, x) the other way.
  const auto old = [&](std::int32_t x, std::int32_t y) {
    return clockwise ? from[static_cast<std::size_t>(h - 1 - x) * static_cast<std::size_t>(w) + y]
                     : from[static_cast<std::size_t>(x) * static_cast<std::size_t>(w) + (w - 1 - y)];
  };
  const std::int32_t wholeX = h - h % kBlock;
  const std::int32_t wholeY = w - w % kBlock;
  for (std::int32_t band = 0; band < wholeX; band += kBand) {
    const std::int32_t bandEnd = std::min(band + kBand, wholeX);
    for (std::int32_t y = 0; y < wholeY; y += kBlock) {
      for (std::int32_t x = band; x < bandEnd; x += kBlock) {
        Quad c[4];
        if (clockwise) {
          // Old rows h - 4 - x to h - 1 - x, columns y to y + 3; new row
          // y + i is their column i, bottom row first.
          const ColorValue* r = from + static_cast<std::size_t>(h - 4 - x) * static_cast<std::size_t>(w) + y;
          Transpose(Load(r + 3 * static_cast<std::size_t>(w)), Load(r + 2 * static_cast<std::size_t>(w)),
                    Load(r + w), Load(r), c);
          for (int i = 0; i < 4; ++i) Store(RowOf(to, h, y + i) + x, c[i]);
        } else {
          // Old rows x to x + 3, columns w - 4 - y to w - 1 - y; new row
          // y + i is their column 3 - i.
          const ColorValue* r = from + static_cast<std::size_t>(x) * static_cast<std::size_t>(w) + (w - 4 - y);
          Transpose(Load(r), Load(r + w), Load(r + 2 * static_cast<std::size_t>(w)),
                    Load(r + 3 * static_cast<std::size_t>(w)), c);
          for (int i = 0; i < 4; ++i) Store(RowOf(to, h, y + i) + x, c[3 - i]);
        }
      }
    }
  }
  // The last columns and rows the blocks leave.
  for (std::int32_t y = 0; y < w; ++y) {
    ColorValue* row = RowOf(to, h, y);
    for (std::int32_t x = (y < wholeY ? wholeX : 0); x < h; ++x) row[x] = old(x, y);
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
  // The new grid is h wide and w high.
  std::vector<ColorValue> grid;
  try {
    grid.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  TurnInto(picture.Pixels().data(), w, h, grid.data(), clockwise);
  picture.ReplaceResolved(h, w, std::move(grid));
}

namespace {

// Where the old picture lies on the new canvas, and the part of it that
// stays, in new coordinates: columns [x0, x1) and rows [y0, y1).
struct Placement {
  std::int32_t ox = 0, oy = 0;
  std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

Placement Place(std::int32_t w, std::int32_t h, std::int32_t width, std::int32_t height, Anchor anchor) {
  const int place = static_cast<int>(anchor);
  Placement p;
  p.ox = Offset(w, width, place % 3);
  p.oy = Offset(h, height, place / 3);
  p.x0 = std::max(p.ox, 0);
  p.x1 = std::min(width, p.ox + w);
  p.y0 = std::max(p.oy, 0);
  p.y1 = std::min(height, p.oy + h);
  if (p.x0 >= p.x1 || p.y0 >= p.y1) p.x0 = p.x1 = p.y0 = p.y1 = 0;  // nothing stays
  return p;
}

// The number of old pixels outside the part that stays.
std::size_t CutSize(std::int32_t w, std::int32_t h, const Placement& p) {
  const auto kept = static_cast<std::size_t>(p.x1 - p.x0) * static_cast<std::size_t>(p.y1 - p.y0);
  return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) - kept;
}

}  // namespace

void ResizeCanvas(Picture& picture, std::int32_t width, std::int32_t height, Anchor anchor, ColorValue fill,
                  std::vector<ColorValue>* cut) {
  CheckNewSize(width, height);
  const std::int32_t w = picture.IsEmpty() ? 0 : picture.GetWidth();
  const std::int32_t h = picture.IsEmpty() ? 0 : picture.GetHeight();
  if (width == w && height == h) {
    if (cut != nullptr) cut->clear();
    return;
  }
  const Placement at = Place(w, h, width, height, anchor);
  const std::int32_t ox = at.ox, oy = at.oy, x0 = at.x0, x1 = at.x1, y0 = at.y0, y1 = at.y1;
  const ColorValue color = ResolveColor(fill);
  std::vector<ColorValue> grid = NewGrid(width, height);
  std::vector<ColorValue> lost;
  if (cut != nullptr) {
    try {
      lost.reserve(CutSize(w, h, at));
    } catch (const std::bad_alloc&) {
      throw OutOfResources();
    }
    // The old rows above and below what stays, and the ends of the rows
    // beside it, in the old picture's row order.
    for (std::int32_t y = 0; y < h; ++y) {
      const ColorValue* row = picture.Row(y);
      if (y + oy < y0 || y + oy >= y1) {
        lost.insert(lost.end(), row, row + w);
      } else {
        lost.insert(lost.end(), row, row + (x0 - ox));
        lost.insert(lost.end(), row + (x1 - ox), row + w);
      }
    }
  }
  for (std::int32_t y = 0; y < height; ++y) {
    if (y < y0 || y >= y1) {
      grid.insert(grid.end(), static_cast<std::size_t>(width), color);
      continue;
    }
    const ColorValue* row = picture.Row(y - oy);
    grid.insert(grid.end(), static_cast<std::size_t>(x0), color);
    grid.insert(grid.end(), row + (x0 - ox), row + (x1 - ox));
    grid.insert(grid.end(), static_cast<std::size_t>(width - x1), color);
  }
  picture.ReplaceResolved(width, height, std::move(grid));
  if (cut != nullptr) *cut = std::move(lost);
}

void UncutCanvas(Picture& picture, std::int32_t width, std::int32_t height, Anchor anchor,
                 const std::vector<ColorValue>& cut) {
  CheckNewSize(width, height);
  if (picture.IsEmpty()) throw Failure("There is no canvas to take back");
  // The placement of this picture's old self (width x height) on it.
  const std::int32_t nw = picture.GetWidth();
  const std::int32_t nh = picture.GetHeight();
  const Placement at = Place(width, height, nw, nh, anchor);
  if (cut.size() != CutSize(width, height, at)) throw Failure("The canvas's cut pixels do not match its size");
  std::vector<ColorValue> grid = NewGrid(width, height);
  const ColorValue* from = cut.data();
  for (std::int32_t y = 0; y < height; ++y) {
    const std::int32_t ny = y + at.oy;
    if (ny < at.y0 || ny >= at.y1) {
      grid.insert(grid.end(), from, from + width);
      from += width;
      continue;
    }
    const std::int32_t left = at.x0 - at.ox;
    const std::int32_t right = width - (at.x1 - at.ox);
    grid.insert(grid.end(), from, from + left);
    from += left;
    const ColorValue* row = picture.Row(ny);
    grid.insert(grid.end(), row + at.x0, row + at.x1);
    grid.insert(grid.end(), from, from + right);
    from += right;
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

bool ScaleIsInvertible(std::int32_t fromWidth, std::int32_t fromHeight, std::int32_t width, std::int32_t height) {
  // Up by a whole k, new column x takes old column x / k; back down, old
  // column x takes new column xk + k / 2 (or (k - 1) / 2), whose source is x.
  return fromWidth > 0 && fromHeight > 0 && width % fromWidth == 0 && height % fromHeight == 0;
}

void Crop(Picture& picture, const PixelRect& area) {
  const PixelRect r = Clipped(picture, area);
  if (picture.IsEmpty() || r.IsEmpty()) throw Failure("The area to crop lies outside the picture");
  if (r == PixelRect{0, 0, picture.GetWidth(), picture.GetHeight()}) return;
  std::vector<ColorValue> grid = NewGrid(r.right - r.left, r.bottom - r.top);
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    const ColorValue* row = picture.Row(y);
    grid.insert(grid.end(), row + r.left, row + r.right);
  }
  picture.ReplaceResolved(r.right - r.left, r.bottom - r.top, std::move(grid));
}

}  // namespace tessaline
