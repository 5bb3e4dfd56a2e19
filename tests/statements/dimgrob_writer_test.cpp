#include "statements/dimgrob_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "statements/hex.h"

namespace tessaline {
namespace {

Picture Filled(int w, int h, ColorValue color) {
  Picture p;
  p.SetWidth(w);
  p.SetHeight(h);
  p.SetBrushColor(color);
  p.FillRect(0, 0, w, h);
  return p;
}

std::vector<std::string> Write(std::string_view w, std::string_view h, const Picture& p,
                               ColorValue transparent) {
  return WriteDimgrobStatement(w, h, p, transparent).ToVector();
}

std::vector<std::size_t> Lengths(const std::vector<std::string>& lines) {
  std::vector<std::size_t> out;
  for (const auto& l : lines) out.push_back(l.size());
  return out;
}

TEST(UInt64ToHex, UpperCaseWithoutLeadingZeros) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {1, "1"},
      {0xF, "F"},
      {0x10, "10"},
      {0x8001, "8001"},
      {0x1F03E0, "1F03E0"},
      {0x80017C007FFF0000, "80017C007FFF0000"},
      {0xFFFFFFFFFFFFFFFF, "FFFFFFFFFFFFFFFF"},
      {0x0123456789ABCDEF, "123456789ABCDEF"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(UInt64ToHex(value), text);
}

TEST(WriteDimgrobStatement, WorkedExample) {
  Picture p;
  p.SetWidth(2);
  p.SetHeight(3);
  const ColorValue pixels[] = {0x000000, 0xFFFFFF, 0x0000FF, TransparentMarker, 0x00FF00, 0xFF0000};
  for (int i = 0; i < 6; ++i) p.SetPixel(i % 2, i / 2, pixels[i]);
  EXPECT_EQ(Write("2", "3", p, TransparentMarker),
            std::vector<std::string>{"DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });"});
}

TEST(WriteDimgrobStatement, BreaksLinesAfterTheLiteralThatPassesColumn256) {
  struct Case {
    int w, h;
    const char* wText;
    const char* hText;
    std::vector<std::size_t> lengths;
  };
  const Case cases[] = {
      {10, 10, "10", "10", {276, 279, 51}},
      {23, 4, "23", "4", {275, 281}},  // no line of three blanks at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wText);
    const auto lines = Write(c.wText, c.hText, Filled(c.w, c.h, kWhite), TransparentMarker);
    EXPECT_EQ(Lengths(lines), c.lengths);
    const std::string literal = "#7FFF7FFF7FFF7FFF:64h ,";
    const std::string header = std::string("DIMGROB_P(G?, ") + c.wText + ", " + c.hText + ", {";
    EXPECT_EQ(lines[0].substr(0, header.size()), header);
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 4), "   #");
    EXPECT_EQ(lines.back().substr(lines.back().size() - 8), ":64h });");
  }
  const auto lines = Write("10", "10", Filled(10, 10, kWhite), TransparentMarker);
  EXPECT_EQ(lines[0], "DIMGROB_P(G?, 10, 10, {" + [] {
    std::string s;
    for (int i = 0; i < 11; ++i) s += "#7FFF7FFF7FFF7FFF:64h ,";
    return s;
  }());
  EXPECT_EQ(lines[2], "   #7FFF7FFF7FFF7FFF:64h ,#7FFF7FFF7FFF7FFF:64h });");
}

TEST(WriteDimgrobStatement, ShortAndEmptyPictures) {
  EXPECT_EQ(Write("5", "1", Filled(5, 1, kBlack), TransparentMarker),
            std::vector<std::string>{"DIMGROB_P(G?, 5, 1, {#0:64h ,#0:64h });"});

  Picture noPixels;
  noPixels.SetHeight(10);  // width 0, height 10: no grid
  EXPECT_EQ(Write("0", "10", noPixels, TransparentMarker),
            std::vector<std::string>{"DIMGROB_P(G?, 0, 10, {});"});
}

TEST(WriteDimgrobStatement, BoxTextsGoInVerbatimWhilePixelsFollowThePicture) {
  const Picture p = Filled(1, 1, kBlack);
  EXPECT_EQ(Write("012", " 12", p, TransparentMarker)[0],
            "DIMGROB_P(G?, 012,  12, {#0:64h });");
  EXPECT_EQ(Write("abc", "", p, TransparentMarker)[0], "DIMGROB_P(G?, abc, , {#0:64h });");
}

TEST(WriteDimgrobStatement, TransparentPixels) {
  Picture p = Filled(5, 1, kBlack);
  p.SetPixel(3, 0, TransparentMarker);  // fourth place of the first literal
  p.SetPixel(4, 0, TransparentMarker);  // alone in the last literal
  EXPECT_EQ(Write("5", "1", p, TransparentMarker)[0],
            "DIMGROB_P(G?, 5, 1, {#8001000000000000:64h ,#8001:64h });");

  // A recoloured transparent swatch: the marker is plain near-white now.
  EXPECT_EQ(Write("5", "1", p, kBlack)[0],
            "DIMGROB_P(G?, 5, 1, {#7FFF800180018001:64h ,#7FFF:64h });");
}

TEST(WriteDimgrobStatement, EveryLineButTheLastIsBetween257And279Characters) {
  Picture p;
  p.SetWidth(37);
  p.SetHeight(29);
  std::uint32_t seed = 1;
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 37; ++x) {
      seed = seed * 1664525u + 1013904223u;
      p.SetPixel(x, y, (seed >> 8) & ((seed & 0x100) ? 0xFFFFFFu : 0x0F0F0Fu));
    }
  const auto lines = Write("37", "29", p, TransparentMarker);
  ASSERT_GT(lines.size(), 2u);
  std::size_t literals = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size()) {
      EXPECT_GE(lines[i].size(), 257u);
      EXPECT_LE(lines[i].size(), 279u);
    } else {
      EXPECT_LE(lines[i].size(), 281u);
    }
    for (char c : lines[i]) literals += c == '#';
  }
  EXPECT_EQ(literals, (37u * 29u + 3) / 4);
}

TEST(StatementLines, JoinsWithTheCallersLineBreakAfterEveryLine) {
  const auto lines = WriteDimgrobStatement("10", "10", Filled(10, 10, kWhite), TransparentMarker);
  const std::string crlf = lines.Joined("\r\n");
  EXPECT_EQ(crlf.size(), 276u + 279u + 51u + 6u);
  EXPECT_EQ(crlf.substr(275, 4), ",\r\n ");
  EXPECT_EQ(crlf.substr(crlf.size() - 5), "});\r\n");
  EXPECT_EQ(lines.Joined("\n").size(), 276u + 279u + 51u + 3u);
  EXPECT_EQ(StatementLines(lines.ToVector()).Joined("\n"), lines.Joined("\n"));
}

}  // namespace
}  // namespace tessaline

namespace tessaline {
namespace {

// Written in pieces, the statement is exactly the joined lines, whatever
// the piece size: the pieces never split off the comma or the line break
// that the closing may still take back.
TEST(WriteDimgrobStatementTo, GivesTheJoinedLinesInPieces) {
  struct Case {
    int w, h;
  };
  // 0 x 10 has no literal; 23 x 4 ends with a full line (no line of blanks
  // alone); 44 x 1 breaks right after its last literal.
  const Case cases[] = {{0, 10}, {1, 1}, {5, 1}, {10, 10}, {23, 4}, {44, 1}, {48, 1}, {37, 11}, {64, 33}};
  for (const Case& c : cases) {
    Picture picture;
    picture.SetWidth(c.w);
    picture.SetHeight(c.h);
    std::uint32_t seed = static_cast<std::uint32_t>(c.w * 131 + c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        seed = seed * 1664525u + 1013904223u;
        picture.SetPixel(x, y, (seed >> 7) % 5 == 0 ? TransparentMarker : (seed >> 8) & kRgbMask);
      }
    for (const std::string_view lineBreak : {std::string_view("\n"), std::string_view("\r\n")}) {
      const std::string whole =
          WriteDimgrobStatement(std::to_string(c.w), std::string("0").append(std::to_string(c.h)), picture, TransparentMarker)
              .Joined(lineBreak);
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{300}, std::size_t{1} << 20}) {
        std::string pieces;
        WriteDimgrobStatementTo(std::to_string(c.w), std::string("0").append(std::to_string(c.h)), picture, TransparentMarker, lineBreak,
                                [&pieces](std::string_view piece) { pieces += piece; }, chunk);
        EXPECT_EQ(pieces, whole) << c.w << " x " << c.h << ", pieces of " << chunk;
      }
    }
  }
}

}  // namespace
}  // namespace tessaline

#include "statements/icon_writer.h"
#include "statements/statement_names.h"

namespace tessaline {
namespace {

TEST(StatementNames, GraphicVariablesAndIconNames) {
  for (const std::string_view good : {"G?", "G0", "G9"}) EXPECT_TRUE(IsGraphicName(good)) << good;
  for (const std::string_view bad : {"", "G", "G10", "g1", "H1", "G?1", "Gx"}) EXPECT_FALSE(IsGraphicName(bad)) << bad;
  for (const std::string_view good : {"name", "Sprite2", "A", "abcdefghijklmnopqrstuvwxyz012345"})
    EXPECT_TRUE(IsIconName(good)) << good;
  for (const std::string_view bad : {"", "two words", "semi;colon", "under_score", "abcdefghijklmnopqrstuvwxyz0123456"})
    EXPECT_FALSE(IsIconName(bad)) << bad;
}

// The names go into the statements as chosen; left at their defaults, the
// statements are exactly those written without them.
TEST(StatementNames, GoIntoTheStatements) {
  Picture picture;
  picture.Replace(2, 1, {0x000000, 0x0000FF});
  EXPECT_EQ(WriteDimgrobStatement("2", "1", picture, TransparentMarker, "G7").Joined("\n"),
            "DIMGROB_P(G7, 2, 1, {#7C000000:64h });\n");
  EXPECT_EQ(WriteDimgrobStatement("2", "1", picture, TransparentMarker).Joined("\n"),
            WriteDimgrobStatement("2", "1", picture, TransparentMarker, "G?").Joined("\n"));
  // Written in pieces, with the name and either line break: the same text.
  Picture wide;
  wide.SetWidth(40);
  wide.SetHeight(3);
  for (const std::string_view lineBreak : {std::string_view("\n"), std::string_view("\r\n")}) {
    for (const std::size_t chunk : {std::size_t{1}, kDimgrobPiece}) {
      std::string pieces;
      WriteDimgrobStatementTo("40", "3", wide, TransparentMarker, lineBreak,
                              [&pieces](std::string_view piece) { pieces += piece; }, chunk, "G3");
      EXPECT_EQ(pieces, WriteDimgrobStatement("40", "3", wide, TransparentMarker, "G3").Joined(lineBreak));
      EXPECT_EQ(pieces.rfind("DIMGROB_P(G3, 40, 3, {#", 0), 0u);
    }
  }
  const std::string icon = WriteIconStatement(picture, TransparentMarker, "sprite");
  EXPECT_EQ(icon.substr(0, 14), "ICON sprite 89");
  EXPECT_EQ(WriteIconStatement(picture, TransparentMarker), "ICON name " + icon.substr(12));
}

}  // namespace
}  // namespace tessaline

#include <cstdio>
#include <stdexcept>

#include "core/picture_rows.h"

namespace tessaline {
namespace {

// Each row in a buffer of its own, gone after the call, so that reading
// past a row's end is reading freed memory (which the sanitizers catch);
// transparent pixels are a value outside the 24-bit colours, as a PNG's
// rows have them.
class SeparateRows final : public PictureRows {
 public:
  static constexpr ColorValue kTransparent = 0x01000000u;
  SeparateRows(const Picture& picture, std::int32_t failAtRow = -1)
      : PictureRows(picture.GetWidth(), picture.GetHeight(), kTransparent), picture_(picture), failAtRow_(failAtRow) {}
  void ForEachRow(const RowVisitor& visit) const override {
    ++reads;
    for (std::int32_t y = 0; y < Height(); ++y) {
      if (y == failAtRow_) throw std::runtime_error("damaged");
      std::vector<ColorValue> row(picture_.Row(y), picture_.Row(y) + Width());
      for (ColorValue& c : row)
        if (c == TransparentMarker) c = kTransparent;
      if (!visit(row.data())) return;
    }
  }
  mutable int reads = 0;

 private:
  const Picture& picture_;
  std::int32_t failAtRow_;
};

Picture Speckled(int w, int h) {
  Picture picture;
  std::vector<ColorValue> pixels;
  std::uint32_t seed = static_cast<std::uint32_t>(w * 977 + h);
  for (int i = 0; i < w * h; ++i) {
    seed = seed * 1664525u + 1013904223u;
    pixels.push_back((seed >> 7) % 5 == 0 ? TransparentMarker : (seed >> 8) & kRgbMask);
  }
  picture.Replace(w, h, std::move(pixels));
  return picture;
}

// Rows handed out one at a time give the statement of the whole picture:
// literals run on across row ends whatever the width, lines break where
// they do in one run, the header names the graphic asked for, and the rows
// are read once.
TEST(WriteDimgrobStatementTo, FromRowsIsTheStatementOfTheWholePicture) {
  for (int w = 1; w <= 9; ++w) {
    for (const int h : {1, 2, 3, 5, 40}) {
      const Picture picture = Speckled(w, h);
      const std::string whole =
          WriteDimgrobStatement(std::to_string(w), std::to_string(h), picture, TransparentMarker, "G3").Joined("\r\n");
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{1} << 20}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h << ", pieces of " << chunk);
        const SeparateRows rows(picture);
        std::string pieces;
        WriteDimgrobStatementTo(
            std::to_string(w), std::to_string(h), rows, "\r\n", [&](std::string_view piece) { pieces += piece; },
            chunk, "G3");
        EXPECT_EQ(pieces, whole);
        EXPECT_EQ(rows.reads, 1);
      }
    }
  }
}

// What reading the rows throws passes on; the pieces handed out before it
// are the statement's first characters, and the closing never went out.
TEST(WriteDimgrobStatementTo, AFailingRowStopsTheStatement) {
  const Picture picture = Speckled(64, 20);
  const std::string whole = WriteDimgrobStatement("64", "20", picture, TransparentMarker).Joined("\n");
  std::string pieces;
  EXPECT_THROW(WriteDimgrobStatementTo(
                   "64", "20", SeparateRows(picture, 10), "\n", [&](std::string_view piece) { pieces += piece; }, 300),
               std::runtime_error);
  EXPECT_FALSE(pieces.empty());
  EXPECT_LT(pieces.size(), whole.size() / 2);
  EXPECT_EQ(whole.compare(0, pieces.size(), pieces), 0);
}

// The digits of a literal, sixteen at a time in a vector register or two
// words, cut to the number's own: as printf writes them.
TEST(FormatHex64, WritesTheNumbersDigitsWithoutLeadingZeros) {
  std::uint64_t value = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 100000; ++i) {
    value = value * 6364136223846793005ull + 1442695040888963407ull;
    const std::uint64_t v = i < 65 ? (i == 64 ? 0 : std::uint64_t{1} << i) : value >> (i % 64);
    char expected[20];
    std::snprintf(expected, sizeof expected, "%llX", static_cast<unsigned long long>(v));
    char out[32];
    const int digits = FormatHex64(v, out);
    ASSERT_EQ(std::string(out, static_cast<std::size_t>(digits)), expected);
    const HexDigits16 portable = HexDigits16Portable(v);
#ifdef TESSALINE_SSE2
    const HexDigits16 vector = HexDigits16Sse2(v);
    ASSERT_EQ(vector.first, portable.first);
    ASSERT_EQ(vector.last, portable.last);
#endif
  }
}

}  // namespace
}  // namespace tessaline
