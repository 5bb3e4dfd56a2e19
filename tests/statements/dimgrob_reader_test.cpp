#include "statements/dimgrob_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/calc_color.h"
#include "statements/dimgrob_writer.h"
#include "statements/editor_model.h"
#include "tests/statements/editor_test_support.h"

namespace tessaline {
namespace {

using testing_support::RandomPicture;
using testing_support::WatchedEditor;

constexpr std::string_view kWorkedExample =
    "DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });\r\n";

// Every statement the writer makes, on one line or many, reads back to the
// picture it was written from, as far as calculator colours go; transparent
// pixels come back in the reading editor's transparent colour: the marker
// in a fresh editor, the writer's own colour when the swatch still has it.
TEST(ReadDimgrobStatement, ReadsBackWhatTheWriterWrote) {
  struct Case {
    int w, h;
    ColorValue transparent;
  };
  const Case cases[] = {
      {1, 1, TransparentMarker}, {5, 1, TransparentMarker},  {2, 3, TransparentMarker},
      {10, 10, TransparentMarker}, {23, 4, TransparentMarker}, {37, 11, TransparentMarker},
      {64, 33, TransparentMarker}, {13, 7, 0x00FF00},  // a recoloured transparent swatch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const Picture original = RandomPicture(c.w, c.h, static_cast<std::uint32_t>(c.w * 31 + c.h), c.transparent, 5);
    const StatementLines lines =
        WriteDimgrobStatement(std::to_string(c.w), std::to_string(c.h), original, c.transparent);
    if (c.w * c.h > 50) {
      ASSERT_GT(lines.size(), 1u);
    }

    for (const ColorValue readTransparent : {TransparentMarker, c.transparent}) {
      EditorModel editor;
      editor.SetTransparentColor(readTransparent);
      const ReadReport report = ReadDimgrobStatement(lines.Joined("\r\n"), editor);
      EXPECT_TRUE(report.pictureRead);
      EXPECT_EQ(report.pixelsRead, static_cast<std::size_t>(c.w * c.h));
      EXPECT_EQ(report.problem, "");
      EXPECT_EQ(editor.WidthText(), std::to_string(c.w));
      EXPECT_EQ(editor.HeightText(), std::to_string(c.h));
      const Picture& read = editor.GetPicture();
      ASSERT_EQ(read.GetWidth(), c.w);
      ASSERT_EQ(read.GetHeight(), c.h);
      int transparentSeen = 0;
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          const ColorValue was = original.GetPixel(x, y);
          const ColorValue expected =
              was == c.transparent ? readTransparent : CalcColorToColor(ColorToCalcColor(was, c.transparent));
          ASSERT_EQ(read.GetPixel(x, y), expected) << x << ", " << y;
          transparentSeen += was == c.transparent;
        }
      }
      EXPECT_EQ(transparentSeen, c.w * c.h / 5);
    }
  }
}

// A literal's value from 0 to more than 16 digits of either case, whatever
// follows the digits and however close to the end of the text they stand.
TEST(ReadDimgrobStatement, LiteralValues) {
  struct Case {
    std::string literal;  // what follows "{" of a 4 x 1 statement
    std::uint64_t value;
  };
  const Case cases[] = {
      {"#:64h });", 0},
      {"#", 0},
      {"#7", 0x7},
      {"#1F03E0", 0x1F03E0},
      {"#1f03e0", 0x1F03E0},
      {"#1F03E0:64h });", 0x1F03E0},
      {"#0123456:64h });", 0x123456},
      {"#01234567:64h });", 0x1234567},
      {"#012345678:64h });", 0x12345678},
      {"#0123456789ABCDE:64h });", 0x123456789ABCDE},
      {"#7FFF7C0003E0001F:64h });", 0x7FFF7C0003E0001F},
      {"#7FFF7C0003E0001F", 0x7FFF7C0003E0001F},
      {"#7fff7c0003e0001f\xFF", 0x7FFF7C0003E0001F},
      {"#7FFF7C0003E0001Fg", 0x7FFF7C0003E0001F},
      {"#7FFF7C0003E0001F0:64h });", 0xFFF7C0003E0001F0},  // 17 digits: the last 16
      {"#ABCDEF7FFF7C0003E0001F:64h });", 0x7FFF7C0003E0001F},
      {"#12@", 0x12},  // characters next to the digit ranges end the run
      {"#12`", 0x12},
      {"#12G", 0x12},
      {"#12/", 0x12},
      {"#12:", 0x12},
      {"#1|x", 0x1},
      {"#12345678|1234567", 0x12345678},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    EditorModel editor;
    ReadDimgrobStatement("DIMGROB_P(G?, 4, 1, {" + c.literal, editor);
    // Back to calculator colours: exact, but for a transparent pixel, whose
    // other bits are lost.
    std::uint64_t read = 0;
    std::uint64_t expected = 0;
    for (int x = 3; x >= 0; --x) {
      read = (read << 16) | ColorToCalcColor(editor.GetPicture().GetPixel(x, 0), TransparentMarker);
      const auto group = static_cast<CalcColor>(c.value >> (16 * x));
      expected = (expected << 16) | ((group & kCalcTransparentBit) ? kCalcTransparent : group);
    }
    EXPECT_EQ(read, expected);
  }
}

TEST(ReadDimgrobStatement, RunsTheSizeChangeOnlyForBoxesThatChange) {
  struct Case {
    std::string_view statement;
    int sizeChanges;  // box changes, then the one at the end of the reading
  };
  const Case cases[] = {
      {"DIMGROB_P(G?, 10, 10, {#0:64h });", 1},
      {"DIMGROB_P(G?, 10, 3, {#0:64h });", 2},
      {"DIMGROB_P(G?, 4, 3, {#0:64h });", 3},
      {"DIMGROB_P(G?,4,3,{#0:64h });", 3},
      {"DIMGROB_P(G?, 4, x, {#0:64h });", 0},  // refused: no box changes, no size change
      {"DIMGROB_P(G?, , , {#0:64h });", 0},
  };
  for (const auto& c : cases) {
    WatchedEditor editor;
    ReadDimgrobStatement(c.statement, editor);
    EXPECT_EQ(editor.sizeChanges, c.sizeChanges) << c.statement;
  }
}

TEST(ReadDimgrobStatement, WritesPixelsOnlyWhileImporting) {
  WatchedEditor editor;
  ReadDimgrobStatement(kWorkedExample, editor);
  EXPECT_EQ(editor.pixelWrites, 6);
  EXPECT_EQ(editor.writesOutsideImport, 0);
  EXPECT_FALSE(editor.Importing());
}

TEST(ReadDimgrobStatement, ClearsImportingWhenAPixelWriteFails) {
  WatchedEditor editor;
  editor.throwAtWrite = 3;
  EXPECT_THROW(ReadDimgrobStatement(kWorkedExample, editor), std::runtime_error);
  EXPECT_FALSE(editor.Importing());
  // What was written up to the failure stays; the rest is not written.
  EXPECT_EQ(editor.GetPicture().GetPixel(0, 0), kBlack);
  EXPECT_EQ(editor.GetPicture().GetPixel(0, 1), 0x0000FFu);
  EXPECT_EQ(editor.GetPicture().GetPixel(1, 1), kWhite);
  // And the size change works again.
  editor.SetWidthText("4");
  EXPECT_EQ(editor.GetPicture().GetWidth(), 4);
}

// A damaged statement never crashes the reader nor leaves Importing set:
// every byte of a good one replaced in turn, and every shortened copy.
TEST(ReadDimgrobStatement, SurvivesDamagedStatements) {
  const std::string good =
      WriteDimgrobStatement("7", "5", RandomPicture(7, 5, 99, TransparentMarker, 3), TransparentMarker)
          .Joined("\r\n");
  const char replacements[] = {'#', ',', '{', ' ', '\r', '0', '9', 'F', 'z', '\0', '\xFF', '-'};
  auto check = [](const std::string& text) {
    EditorModel editor;
    ReadDimgrobStatement(text, editor);
    ASSERT_FALSE(editor.Importing()) << text;
    ASSERT_LE(editor.GetPicture().GetWidth(), Picture::kMaxSide);
  };
  for (std::size_t i = 0; i < good.size(); ++i) {
    for (const char r : replacements) {
      std::string damaged = good;
      damaged[i] = r;
      check(damaged);
    }
    check(good.substr(0, i));
  }
}

// Pasted texts of some 50 MB are read to their end: a statement written for
// a large picture, one literal of 50 million digits, and texts without a
// literal or without anything the reader looks for. (How fast is for the
// benchmarks; here it only has to finish with the right picture.)
TEST(ReadDimgrobStatement, ReadsFiftyMegabyteTextsToTheEnd) {
  constexpr std::size_t kSize = 50u << 20;
  {
    SCOPED_TRACE("a statement written for 3000 x 3000 pixels");
    const Picture original = RandomPicture(3000, 3000, 17, TransparentMarker, 7);
    const std::string text = WriteDimgrobStatement("3000", "3000", original, TransparentMarker).Joined("\r\n");
    ASSERT_GT(text.size(), kSize);
    EditorModel editor;
    ReadDimgrobStatement(text, editor);
    const Picture& read = editor.GetPicture();
    ASSERT_EQ(read.GetWidth(), 3000);
    ASSERT_EQ(read.GetHeight(), 3000);
    for (std::size_t i = 0; i < original.Pixels().size(); ++i) {
      ASSERT_EQ(read.Pixels()[i], CalcColorToColor(ColorToCalcColor(original.Pixels()[i], TransparentMarker))) << i;
    }
  }
  {
    SCOPED_TRACE("one literal of 50 million digits");
    const std::string text = "DIMGROB_P(G?, 8, 8, {#" + std::string(kSize, 'F') + ":64h });";
    EditorModel editor;
    ReadDimgrobStatement(text, editor);
    const Picture& read = editor.GetPicture();
    ASSERT_EQ(read.GetWidth(), 8);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(read.GetPixel(x, 0), x < 4 ? TransparentMarker : kWhite) << x;
  }
  struct Untouched {
    const char* what;
    std::string text;
  };
  const Untouched untouched[] = {
      {"blanks without a literal", "DIMGROB_P(G?, 6, 5, {" + std::string(kSize, ' ') + "\r\n"},
      {"no comma, brace or literal", std::string(kSize, 'x')},
  };
  for (const Untouched& c : untouched) {
    SCOPED_TRACE(c.what);
    EditorModel editor;
    const ReadReport report = ReadDimgrobStatement(c.text, editor);
    EXPECT_EQ(report.problem, "The text holds no DIMGROB_P or ICON statement");
    EXPECT_FALSE(editor.Importing());
    const Picture& read = editor.GetPicture();
    EXPECT_EQ(read.GetWidth(), 10);
    EXPECT_EQ(read.GetHeight(), 10);
    for (const ColorValue color : read.Pixels()) ASSERT_EQ(color, kWhite);
  }
}

}  // namespace
}  // namespace tessaline
