#include "statements/tile_statements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/selection.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "tests/statements/editor_test_support.h"

namespace tessaline {
namespace {

using testing_support::RandomPicture;

constexpr ColorValue kClear = TransparentMarker;

struct Written {
  std::string text;
  TileStatementsWritten counts;
  std::size_t pieces = 0;
};

Written WriteAll(const Picture& picture, const TileLayout& layout, const TileStatementOptions& options) {
  Written out;
  out.counts = WriteTileStatements(picture, layout, options, [&](std::string_view piece) {
    out.text += piece;
    ++out.pieces;
  });
  return out;
}

// What the editor gives for the tile cut out as its own picture, after the
// comment line: built from the one-picture writers, not from the tile
// writer.
std::string ExpectedTile(const Picture& sheet, const TileGrid& grid, std::int64_t index,
                         const TileStatementOptions& options) {
  const Picture tile = CopyArea(sheet, *grid.Rect(index));
  const TileCell cell = *grid.CellOf(index);
  std::string text = "// " + options.documentName + " tile " + std::to_string(index) + " (row " +
                     std::to_string(cell.row) + ", column " + std::to_string(cell.column) + ")\r\n";
  if (options.kind == TileStatementKind::kDimgrob) {
    text += WriteDimgrobStatement(std::to_string(tile.GetWidth()), std::to_string(tile.GetHeight()), tile,
                                  options.transparentColor, options.graphic)
                .Joined("\r\n");
  } else {
    text += WriteIconStatement(tile, options.transparentColor, options.iconName) + "\r\n";
  }
  return text;
}

// A sheet of 3 x 2 tiles of 5 x 4 pixels, one pixel in from the left and
// two from the top, two pixels apart, with a partial column at the right:
// every tile random, but tiles 1 and 5 all transparent, and tile 4 all
// transparent but for its bottom-right pixel.
Picture Sheet() {
  Picture sheet = RandomPicture(1 + 3 * 7 + 3, 2 + 2 * 6 + 1, 7, kClear, 5);
  FillArea(sheet, PixelRect{8, 2, 13, 6}, kClear);    // tile 1
  FillArea(sheet, PixelRect{15, 8, 20, 12}, kClear);  // tile 5
  FillArea(sheet, PixelRect{8, 8, 13, 12}, kClear);   // tile 4 ...
  sheet.SetPixel(12, 11, 0x123456);                   // ... but one pixel
  return sheet;
}
const TileLayout kSheetLayout{5, 4, 1, 2, 2};

TEST(TileStatements, EachTileIsTheStatementOfThatTileAsItsOwnPicture) {
  const Picture sheet = Sheet();
  const TileGrid grid(kSheetLayout, sheet.GetWidth(), sheet.GetHeight());
  ASSERT_EQ(grid.Count(), 6);
  struct Case {
    const char* what;
    TileStatementOptions options;
    std::vector<std::int64_t> tiles;
  };
  TileStatementOptions all;
  all.skipEmpty = false;
  all.documentName = "hero";
  TileStatementOptions skipping = all;
  skipping.skipEmpty = true;
  TileStatementOptions range = skipping;
  range.range = TileRange{1, 4};
  TileStatementOptions one = all;
  one.range = TileRange{5, 5};
  TileStatementOptions named = skipping;
  named.graphic = "G3";
  TileStatementOptions icons = skipping;
  icons.kind = TileStatementKind::kIcon;
  icons.iconName = "walk";
  TileStatementOptions otherClear = all;  // a painting colour as the transparent one
  otherClear.skipEmpty = true;
  otherClear.transparentColor = 0x123456;
  const Case cases[] = {
      {"every tile", all, {0, 1, 2, 3, 4, 5}},
      {"empty tiles skipped", skipping, {0, 2, 3, 4}},
      {"tiles 1 to 4, empty skipped", range, {2, 3, 4}},
      {"only the last, empty", one, {5}},
      {"graphic G3", named, {0, 2, 3, 4}},
      {"ICON statements", icons, {0, 2, 3, 4}},
      {"another transparent colour", otherClear, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    std::string expected;
    for (const std::int64_t index : c.tiles) expected += ExpectedTile(sheet, grid, index, c.options);
    const Written written = WriteAll(sheet, kSheetLayout, c.options);
    EXPECT_EQ(written.text, expected) << c.what;
    EXPECT_EQ(written.counts.written, static_cast<std::int64_t>(c.tiles.size())) << c.what;
    const std::int64_t chosen = c.options.range ? c.options.range->last - c.options.range->first + 1 : 6;
    EXPECT_EQ(written.counts.written + written.counts.skipped, chosen) << c.what;
  }
}

// The bytes themselves for a tiny sheet, so that a fault shared with the
// one-picture writers still shows: two 2 x 3 tiles side by side, the second
// all transparent.
TEST(TileStatements, ATinySheetGivesCommentLinesAndStatementsWithCrLf) {
  Picture sheet;
  sheet.SetSize(4, 3);
  const ColorValue pixels[] = {0x000000, 0xFFFFFF, 0x0000FF, kClear, 0x00FF00, 0xFF0000};
  FillArea(sheet, PixelRect{0, 0, 4, 3}, kClear);
  for (int i = 0; i < 6; ++i) sheet.SetPixel(i % 2, i / 2, pixels[i]);
  TileStatementOptions options;
  options.documentName = "two\nlines";
  options.skipEmpty = false;
  EXPECT_EQ(WriteAll(sheet, {2, 3, 0, 0, 0}, options).text,
            "// two lines tile 0 (row 0, column 0)\r\n"
            "DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });\r\n"
            "// two lines tile 1 (row 0, column 1)\r\n"
            "DIMGROB_P(G?, 2, 3, {#8001800180018001:64h ,#80018001:64h });\r\n");
  options.skipEmpty = true;
  EXPECT_EQ(WriteAll(sheet, {2, 3, 0, 0, 0}, options).counts.skipped, 1);
}

// A statement of many lines keeps CR LF after each, and comes in pieces
// rather than as one string.
TEST(TileStatements, LongStatementsComeInPiecesWithCrLfLines) {
  const Picture sheet = RandomPicture(256, 512, 3, kClear, 0);
  TileStatementOptions options;
  const Written written = WriteAll(sheet, {256, 256, 0, 0, 0}, options);
  const TileGrid grid({256, 256, 0, 0, 0}, 256, 512);
  EXPECT_EQ(written.text, ExpectedTile(sheet, grid, 0, options) + ExpectedTile(sheet, grid, 1, options));
  EXPECT_GT(written.pieces, 4u);
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < written.text.size(); ++i) {
    if (written.text[i] == '\n') {
      ASSERT_GT(i, 0u);
      ASSERT_EQ(written.text[i - 1], '\r') << "at " << i;
      ++breaks;
    }
  }
  EXPECT_GT(breaks, 100u);
}

TEST(TileStatements, NoTileOrARangeOutsideTheTilesFailsBeforeWriting) {
  const Picture sheet = Sheet();
  struct Case {
    TileLayout layout;
    std::optional<TileRange> range;
    std::string message;
  };
  const Case cases[] = {
      {{32, 32, 0, 0, 0}, std::nullopt, "The picture holds no whole tile of 32 x 32 pixels"},
      {{5, 4, 30, 0, 0}, std::nullopt, "The picture holds no whole tile of 5 x 4 pixels"},
      {{0, 4, 0, 0, 0}, std::nullopt, "The picture holds no whole tile of 0 x 4 pixels"},
      {kSheetLayout, TileRange{0, 6}, "There are tiles 0 to 5; tiles 0 to 6 are not all among them"},
      {kSheetLayout, TileRange{-1, 2}, "There are tiles 0 to 5; tiles -1 to 2 are not all among them"},
      {kSheetLayout, TileRange{3, 2}, "There are tiles 0 to 5; tiles 3 to 2 are not all among them"},
  };
  for (const Case& c : cases) {
    TileStatementOptions options;
    options.range = c.range;
    bool wrote = false;
    try {
      WriteTileStatements(sheet, c.layout, options, [&](std::string_view) { wrote = true; });
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const Failure& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message);
    }
    EXPECT_FALSE(wrote) << c.message;
  }
}

// A picture's rows read once from the top, counting the rows handed out:
// the converter's source, which it must not read twice or past the last
// tile.
class CountedRows final : public PictureRows {
 public:
  CountedRows(const Picture& picture, ColorValue transparentColor)
      : PictureRows(picture.GetWidth(), picture.GetHeight(), transparentColor), grid_(picture, transparentColor) {}
  void ForEachRow(const RowVisitor& visit) const override {
    ++readings;
    grid_.ForEachRow([&](const ColorValue* row) {
      ++rowsRead;
      return visit(row);
    });
  }
  mutable int readings = 0;
  mutable int rowsRead = 0;

 private:
  PictureGridRows grid_;
};

// The converter's form: the tiles written from bands of rows as they are
// read, each with the converter's line break, with or without comment
// lines, to a visitor that may put each tile anywhere. Each tile's text is
// the one-picture writer's for that tile cut out; the rows are read once,
// and not below the last chosen tile.
TEST(TileStatements, FromRowsEachTileIsItsOwnPicturesStatement) {
  const Picture sheet = Sheet();
  const TileGrid grid(kSheetLayout, sheet.GetWidth(), sheet.GetHeight());
  struct Case {
    const char* what;
    TileStatementKind kind;
    std::string lineBreak;
    bool comments;
    bool skipEmpty;
    std::optional<TileRange> range;
    std::vector<std::int64_t> tiles;
    int rowsRead;  // the offset (2), a row of tiles (4), the gap (2), ...
  };
  const Case cases[] = {
      {"LF, comments", TileStatementKind::kDimgrob, "\n", true, false, std::nullopt, {0, 1, 2, 3, 4, 5}, 12},
      {"no comments, skipping", TileStatementKind::kDimgrob, "\n", false, true, std::nullopt, {0, 2, 3, 4}, 12},
      {"CR LF, the first row only", TileStatementKind::kDimgrob, "\r\n", true, false, TileRange{1, 2}, {1, 2}, 6},
      {"ICON, from the second row", TileStatementKind::kIcon, "\n", true, true, TileRange{4, 5}, {4}, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileStatementOptions options;
    options.kind = c.kind;
    options.documentName = "sheet.png";
    options.lineBreak = c.lineBreak;
    options.commentLines = c.comments;
    options.skipEmpty = c.skipEmpty;
    options.range = c.range;
    options.transparentColor = 0x123456;  // not the rows' own: not looked at
    std::vector<std::string> expected;
    for (const std::int64_t index : c.tiles) {
      const Picture tile = CopyArea(sheet, *grid.Rect(index));
      const TileCell cell = *grid.CellOf(index);
      std::string text;
      if (c.comments) {
        text = "// sheet.png tile " + std::to_string(index) + " (row " + std::to_string(cell.row) + ", column " +
               std::to_string(cell.column) + ")" + c.lineBreak;
      }
      text += c.kind == TileStatementKind::kDimgrob
                  ? WriteDimgrobStatement("5", "4", tile, kClear).Joined(c.lineBreak)
                  : WriteIconStatement(tile, kClear) + c.lineBreak;
      expected.push_back(text);
    }

    const CountedRows rows(sheet, kClear);
    std::vector<std::int64_t> indices;
    std::vector<std::string> texts;
    const TileStatementsWritten counts = WriteTileStatements(rows, kSheetLayout, options, [&](const TileText& tile) {
      indices.push_back(tile.Index());
      EXPECT_EQ(tile.Cell(), *grid.CellOf(tile.Index()));
      texts.emplace_back();
      tile.WriteTo([&](std::string_view piece) { texts.back() += piece; });
    });
    EXPECT_EQ(indices, c.tiles);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(counts.written, static_cast<std::int64_t>(c.tiles.size()));
    EXPECT_EQ(rows.readings, 1);
    EXPECT_EQ(rows.rowsRead, c.rowsRead);
  }
}

// The rows' size decides the grid: rows too small for one tile fail before
// a tile is handed out, with the editor's words.
TEST(TileStatements, FromRowsWithoutAWholeTileFailsBeforeWriting) {
  const Picture sheet = Sheet();
  const CountedRows rows(sheet, kClear);
  try {
    WriteTileStatements(rows, {26, 4, 0, 0, 0}, TileStatementOptions{},
                        [](const TileText&) { ADD_FAILURE() << "a tile was written"; });
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "The picture holds no whole tile of 26 x 4 pixels");
  }
  EXPECT_EQ(rows.readings, 0);
}

}  // namespace
}  // namespace tessaline
