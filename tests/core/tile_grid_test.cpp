#include "core/tile_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {
namespace {

std::string Describe(const TileLayout& l, std::int32_t w, std::int32_t h) {
  return std::to_string(w) + "x" + std::to_string(h) + " tiles " + std::to_string(l.width) + "x" +
         std::to_string(l.height) + " at " + std::to_string(l.offsetX) + "," + std::to_string(l.offsetY) + " gap " +
         std::to_string(l.gap);
}

TEST(TileGrid, CountsWholeTilesAndSaysWhetherPartialOnesRemain) {
  struct Case {
    TileLayout layout;
    std::int32_t w, h;
    std::int64_t columns, rows;
    bool partialColumn, partialRow;
  };
  const Case cases[] = {
      {{}, 64, 32, 4, 2, false, false},                   // the default 16 x 16, exactly
      {{}, 70, 32, 4, 2, true, false},                    // 6 columns left over at the right
      {{}, 64, 33, 4, 2, false, true},                    // one row left over at the bottom
      {{8, 8, 0, 0, 1}, 26, 8, 3, 1, false, false},       // 8 + 1 + 8 + 1 + 8: no gap after the last
      {{8, 8, 0, 0, 1}, 27, 8, 3, 1, false, false},       // a trailing gap is no tile
      {{8, 8, 0, 0, 1}, 28, 8, 3, 1, true, false},        // one pixel past the gap starts a tile
      {{8, 8, 2, 3, 0}, 18, 11, 2, 1, false, false},      // offsets
      {{8, 8, 2, 3, 0}, 17, 10, 0, 0, true, true},        // one short both ways: no whole tile
      {{4, 6, 1, 1, 2}, 21, 21, 3, 2, true, true},        // columns at 1, 7, 13, rows at 1, 9; more start at 19, 17
      {{1, 1, 0, 0, 0}, 5, 3, 5, 3, false, false},        // 1 x 1 tiles: every pixel
      {{1, 1, 0, 0, 1}, 5, 3, 3, 2, false, false},        // 1 x 1 tiles every other pixel
      {{16, 16, 0, 0, 0}, 16, 16, 1, 1, false, false},    // one tile as large as the picture
      {{256, 256, 0, 0, 0}, 256, 256, 1, 1, false, false},  // the largest tile
      {{16, 16, 0, 0, 0}, 10, 12, 0, 0, true, true},      // a picture smaller than one tile
      {{16, 16, 0, 0, 0}, 20, 12, 0, 0, true, true},      // wide enough, not high enough
      {{8, 8, 30, 0, 0}, 20, 20, 0, 0, false, false},     // the offset past the picture: margin only
      {{}, 0, 0, 0, 0, false, false},                     // no picture
  };
  for (const Case& c : cases) {
    const TileGrid grid(c.layout, c.w, c.h);
    const std::string where = Describe(c.layout, c.w, c.h);
    EXPECT_EQ(grid.Columns(), c.columns) << where;
    EXPECT_EQ(grid.Rows(), c.rows) << where;
    EXPECT_EQ(grid.Count(), c.columns * c.rows) << where;
    EXPECT_EQ(grid.HasPartialColumn(), c.partialColumn) << where;
    EXPECT_EQ(grid.HasPartialRow(), c.partialRow) << where;
  }
}

TEST(TileGrid, TilesRunRowByRowWithTheirRectangles) {
  struct Case {
    TileLayout layout;
    std::int32_t w, h;
    std::int64_t index;
    std::optional<TileCell> cell;
    std::optional<PixelRect> rect;
  };
  const TileLayout spaced{4, 3, 2, 1, 1};  // columns at 2, 7, 12; rows at 1, 5
  const Case cases[] = {
      {{}, 48, 32, 0, TileCell{0, 0}, PixelRect{0, 0, 16, 16}},
      {{}, 48, 32, 2, TileCell{0, 2}, PixelRect{32, 0, 48, 16}},
      {{}, 48, 32, 3, TileCell{1, 0}, PixelRect{0, 16, 16, 32}},
      {{}, 48, 32, 5, TileCell{1, 2}, PixelRect{32, 16, 48, 32}},
      {{}, 48, 32, 6, std::nullopt, std::nullopt},  // past the last
      {{}, 48, 32, -1, std::nullopt, std::nullopt},
      {spaced, 17, 9, 0, TileCell{0, 0}, PixelRect{2, 1, 6, 4}},
      {spaced, 17, 9, 2, TileCell{0, 2}, PixelRect{12, 1, 16, 4}},
      {spaced, 17, 9, 4, TileCell{1, 1}, PixelRect{7, 5, 11, 8}},
      {{1, 1, 0, 0, 0}, 3, 2, 4, TileCell{1, 1}, PixelRect{1, 1, 2, 2}},
      {{}, 10, 10, 0, std::nullopt, std::nullopt},  // no whole tile at all
  };
  for (const Case& c : cases) {
    const TileGrid grid(c.layout, c.w, c.h);
    const std::string where = Describe(c.layout, c.w, c.h) + " tile " + std::to_string(c.index);
    EXPECT_EQ(grid.CellOf(c.index), c.cell) << where;
    EXPECT_EQ(grid.Rect(c.index), c.rect) << where;
  }
}

// Every pixel of a small sheet against the tile rectangles: a pixel is in
// tile N exactly when N's rectangle holds it, and in none in a gap, the
// offset margin or a partial tile.
TEST(TileGrid, ThePixelUnderTheCursorFindsItsTileOrNone) {
  const TileLayout layouts[] = {
      {},           {4, 3, 2, 1, 1}, {3, 3, 0, 0, 2}, {1, 1, 1, 0, 0},
      {5, 2, 0, 4, 0}, {16, 16, 0, 0, 0}, {2, 2, 9, 9, 9},
  };
  for (const TileLayout& layout : layouts) {
    const std::int32_t w = 19, h = 14;
    const TileGrid grid(layout, w, h);
    for (std::int32_t y = -1; y <= h; ++y) {
      for (std::int32_t x = -1; x <= w; ++x) {
        std::optional<std::int64_t> expected;
        for (std::int64_t i = 0; i < grid.Count(); ++i) {
          const PixelRect r = *grid.Rect(i);
          if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) expected = i;
        }
        EXPECT_EQ(grid.TileAt(x, y), expected) << Describe(layout, w, h) << " at " << x << "," << y;
      }
    }
  }

  // Named cases of the spaced layout, to show which pixel is which.
  const TileGrid spaced({4, 3, 2, 1, 1}, 17, 9);
  EXPECT_EQ(spaced.TileAt(2, 1), 0);                 // the first tile's top-left pixel
  EXPECT_EQ(spaced.TileAt(1, 1), std::nullopt);      // offset margin
  EXPECT_EQ(spaced.TileAt(6, 1), std::nullopt);      // the gap between columns
  EXPECT_EQ(spaced.TileAt(7, 4), std::nullopt);      // the gap between rows
  EXPECT_EQ(spaced.TileAt(15, 7), 5);                // the last tile's bottom-right pixel
  EXPECT_EQ(spaced.TileAt(16, 7), std::nullopt);     // the partial column's first pixel
}

// Every stretch of columns and rows of a small sheet against the tile
// rectangles: the tiles the view draws for an exposed part are exactly
// those that share a pixel with it.
TEST(TileGrid, TheTilesOverAStretchAreThoseThatShareAPixelWithIt) {
  const TileLayout layouts[] = {{}, {4, 3, 2, 1, 1}, {3, 2, 0, 0, 2}, {1, 1, 1, 0, 0}, {2, 2, 9, 9, 9}};
  for (const TileLayout& layout : layouts) {
    const std::int32_t w = 19, h = 14;
    const TileGrid grid(layout, w, h);
    for (std::int64_t from = -2; from <= w + 1; ++from) {
      for (std::int64_t to = from + 1; to <= w + 2; ++to) {
        std::vector<std::int64_t> columns, rows;
        for (std::int64_t i = 0; i < grid.Count(); ++i) {
          const PixelRect r = *grid.Rect(i);
          const TileCell cell = *grid.CellOf(i);
          if (r.left < to && r.right > from && cell.row == 0) columns.push_back(cell.column);
          if (r.top < to && r.bottom > from && cell.column == 0) rows.push_back(cell.row);
        }
        const auto spanOf = [](const std::vector<std::int64_t>& v) {
          return v.empty() ? std::int64_t{0} : v.back() + 1 - v.front();
        };
        const std::string where = Describe(layout, w, h) + " over " + std::to_string(from) + ".." + std::to_string(to);
        const TileGrid::Span across = grid.ColumnsOver(from, to);
        EXPECT_EQ(across.end - across.first, spanOf(columns)) << where;
        if (!columns.empty()) {
          EXPECT_EQ(across.first, columns.front()) << where;
        }
        const TileGrid::Span down = grid.RowsOver(from, to);
        EXPECT_EQ(down.end - down.first, spanOf(rows)) << where;
        if (!rows.empty()) {
          EXPECT_EQ(down.first, rows.front()) << where;
        }
      }
    }
  }
}

TEST(TileGrid, ALayoutOutOfRangeGivesNoTiles) {
  const TileLayout bad[] = {
      {0, 16, 0, 0, 0},  {16, 0, 0, 0, 0},  {257, 16, 0, 0, 0}, {16, 257, 0, 0, 0},
      {16, 16, -1, 0, 0}, {16, 16, 0, -1, 0}, {16, 16, 0, 0, -1}, {16, 16, 0, 0, INT32_MAX},
      {16, 16, INT32_MAX, 0, 0}, {INT32_MIN, 16, 0, 0, 0},
  };
  for (const TileLayout& layout : bad) {
    EXPECT_FALSE(layout.IsValid()) << Describe(layout, 64, 64);
    const TileGrid grid(layout, 64, 64);
    EXPECT_EQ(grid.Count(), 0) << Describe(layout, 64, 64);
    EXPECT_FALSE(grid.HasPartialColumn() || grid.HasPartialRow());
    EXPECT_EQ(grid.TileAt(0, 0), std::nullopt);
    EXPECT_EQ(grid.Rect(0), std::nullopt);
  }
  EXPECT_TRUE((TileLayout{1, 256, 8192, 8192, 8192}.IsValid()));
}

// 1 x 1 tiles over the largest sizes a 32-bit side allows: the count needs
// 64 bits, and the last tile's rectangle and lookup stay exact.
TEST(TileGrid, CountsAndCornersStayExactForTheLargestPictures) {
  const TileGrid largest({1, 1, 0, 0, 0}, INT32_MAX, INT32_MAX);
  const std::int64_t side = INT32_MAX;
  EXPECT_EQ(largest.Count(), side * side);
  const std::int64_t last = largest.Count() - 1;
  EXPECT_EQ(largest.CellOf(last), (TileCell{side - 1, side - 1}));
  EXPECT_EQ(largest.Rect(last), (PixelRect{INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX}));
  EXPECT_EQ(largest.TileAt(INT32_MAX - 1, INT32_MAX - 1), last);
  EXPECT_EQ(largest.TileAt(INT32_MIN, 0), std::nullopt);

  // The widest gap and offset over the widest picture: two columns.
  const TileGrid spread({256, 256, 8192, 8192, 8192}, INT32_MAX, 8192 + 256);
  EXPECT_EQ(spread.Rows(), 1);
  EXPECT_EQ(spread.Columns(), (side - 8192 - 256) / (256 + 8192) + 1);
  EXPECT_EQ(spread.Rect(spread.Count() - 1)->right,
            8192 + (spread.Columns() - 1) * (256 + 8192) + 256);

  const TileGrid picture({16, 16, 0, 0, 0}, Picture::kMaxSide, Picture::kMaxSide);
  EXPECT_EQ(picture.Count(), 512 * 512);
  EXPECT_EQ(picture.Rect(picture.Count() - 1), (PixelRect{8176, 8176, 8192, 8192}));
}

}  // namespace
}  // namespace tessaline
