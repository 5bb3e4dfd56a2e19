#include "core/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/picture_edit.h"
#include "tests/core/text_picture.h"

namespace tessaline {
namespace {

using test::PictureFromText;
using test::TextOf;

TEST(SelectionGeometry, DragCoversBothEndsWhicheverWayItWent) {
  struct Case {
    PixelPoint a, b;
    PixelRect expected;
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}, {0, 0, 1, 1}},
      {{1, 2}, {3, 5}, {1, 2, 4, 6}},
      {{3, 5}, {1, 2}, {1, 2, 4, 6}},
      {{3, 2}, {1, 5}, {1, 2, 4, 6}},
      {{-2, 4}, {1, -1}, {-2, -1, 2, 5}},
  };
  for (const Case& c : cases) EXPECT_EQ(RectBetween(c.a, c.b), c.expected) << c.a.x << "," << c.a.y;
}

TEST(SelectionGeometry, ClipsToEveryEdge) {
  struct Case {
    PixelRect rect;
    std::int32_t w, h;
    PixelRect expected;
  };
  const Case cases[] = {
      {{0, 0, 1, 1}, 1, 1, {0, 0, 1, 1}},
      {{-3, -3, 5, 5}, 1, 1, {0, 0, 1, 1}},
      {{-1, 0, 2, 2}, 3, 2, {0, 0, 2, 2}},     // over the left edge
      {{2, 0, 9, 1}, 3, 2, {2, 0, 3, 1}},      // over the right edge
      {{0, -4, 3, 1}, 3, 2, {0, 0, 3, 1}},     // over the top
      {{1, 1, 2, 7}, 3, 2, {1, 1, 2, 2}},      // over the bottom
      {{3, 0, 5, 2}, 3, 2, {}},                // right of the picture
      {{0, -2, 3, 0}, 3, 2, {}},               // above it
      {{4, 6, 5, 7}, 5, 7, {4, 6, 5, 7}},      // the last pixel
      {{2, 2, 2, 4}, 5, 7, {}},                // no width
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClipToPicture(c.rect, c.w, c.h), c.expected);
    EXPECT_TRUE(ClipToPicture(c.rect, c.w, c.h).IsEmpty() == c.expected.IsEmpty());
  }
}

TEST(SelectionGeometry, HitTestTakesTheLeftAndTopEdgeOnly) {
  const PixelRect r{1, 2, 4, 6};
  EXPECT_TRUE(RectContains(r, {1, 2}));
  EXPECT_TRUE(RectContains(r, {3, 5}));
  EXPECT_FALSE(RectContains(r, {4, 5}));
  EXPECT_FALSE(RectContains(r, {3, 6}));
  EXPECT_FALSE(RectContains(r, {0, 3}));
  EXPECT_FALSE(RectContains(PixelRect{}, {0, 0}));
}

TEST(SelectionGeometry, ArrowKeysMoveByOneOrEight) {
  EXPECT_EQ(ArrowStep(Direction::kLeft, false), (PixelPoint{-1, 0}));
  EXPECT_EQ(ArrowStep(Direction::kRight, true), (PixelPoint{8, 0}));
  EXPECT_EQ(ArrowStep(Direction::kUp, true), (PixelPoint{0, -8}));
  EXPECT_EQ(ArrowStep(Direction::kDown, false), (PixelPoint{0, 1}));
}

TEST(SelectionGeometry, FloatingPixelsKeepOneRowAndColumnOverThePicture) {
  struct Case {
    PixelPoint at;
    std::int32_t w, h, pw, ph;
    PixelPoint expected;
  };
  const Case cases[] = {
      {{2, 3}, 2, 2, 5, 7, {2, 3}},        // inside: as it is
      {{-1, -1}, 2, 2, 5, 7, {-1, -1}},    // one column and row still over it
      {{-9, -9}, 2, 2, 5, 7, {-1, -1}},    // off the top left
      {{9, 40}, 2, 2, 5, 7, {4, 6}},       // off the bottom right
      {{-5, 0}, 1, 1, 1, 1, {0, 0}},       // a 1 x 1 on a 1 x 1
      {{-2'000'000'000, 2'000'000'000}, 3, 2, 3, 2, {-2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepOverlapping(c.at, c.w, c.h, c.pw, c.ph), c.expected);
}

TEST(SelectionGeometry, QuarterTurnKeepsTheCentre) {
  // 4 x 2 at (0, 0), centre (2, 1): turned it is 2 x 4 at (1, -1), and back.
  EXPECT_EQ(CentredRect({0, 0, 4, 2}, 2, 4), (PixelRect{1, -1, 3, 3}));
  EXPECT_EQ(CentredRect({1, -1, 3, 3}, 4, 2), (PixelRect{0, 0, 4, 2}));
  // A centre between pixels goes toward the top left, on either side of 0.
  EXPECT_EQ(CentredRect({0, 0, 3, 2}, 2, 3), (PixelRect{0, -1, 2, 2}));
  EXPECT_EQ(CentredRect({-5, -5, -2, -3}, 2, 3), (PixelRect{-5, -6, -3, -3}));
  EXPECT_EQ(CentredRect({2, 2, 5, 5}, 3, 3), (PixelRect{2, 2, 5, 5}));
  // Turned four times about the centre kept from the start, 3 x 2 comes
  // back where it was; each turn about the last rectangle's centre would
  // creep toward the top left.
  const PixelRect start{1, 2, 4, 4};
  PixelRect r = start;
  for (int turn = 0; turn < 4; ++turn) {
    r = RectAboutCentre(start.left + start.right, start.top + start.bottom, r.bottom - r.top, r.right - r.left);
  }
  EXPECT_EQ(r, start);
  EXPECT_EQ(RectAboutCentre(5, 6, 2, 3), (PixelRect{1, 1, 3, 4}));
}

TEST(SelectionPixels, CopyAreaTakesTheClippedPart) {
  const Picture p = PictureFromText({
      "r.#..",
      ".g.b.",
      "#...x",
  });
  EXPECT_EQ(TextOf(CopyArea(p, {1, 0, 4, 2})), (std::vector<std::string>{".#.", "g.b"}));
  EXPECT_EQ(TextOf(CopyArea(p, {3, 1, 9, 9})), (std::vector<std::string>{"b.", ".x"}));
  EXPECT_EQ(TextOf(CopyArea(p, {-2, -2, 1, 1})), (std::vector<std::string>{"r"}));
  EXPECT_TRUE(CopyArea(p, {5, 0, 6, 3}).IsEmpty());
  EXPECT_TRUE(CopyArea(Picture(), {0, 0, 2, 2}).IsEmpty());
  const Picture one = PictureFromText({"g"});
  EXPECT_EQ(TextOf(CopyArea(one, {0, 0, 1, 1})), (std::vector<std::string>{"g"}));
}

TEST(SelectionPixels, PasteCutsOffWhatFallsOutside) {
  const Picture stamp = PictureFromText({"rg", "b#"});
  struct Case {
    PixelPoint at;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{0, 0}, {"rg.", "b#."}},
      {{1, 0}, {".rg", ".b#"}},
      {{2, 1}, {"...", "..r"}},    // over the right and bottom edges
      {{-1, -1}, {"#..", "..."}},  // over the left and top edges
      {{3, 0}, {"...", "..."}},    // wholly outside
      {{0, -2}, {"...", "..."}},
  };
  for (const Case& c : cases) {
    Picture p = PictureFromText({"...", "..."});
    PasteAt(p, stamp, c.at);
    EXPECT_EQ(TextOf(p), c.expected) << c.at.x << "," << c.at.y;
  }
}

TEST(SelectionPixels, PasteOntoOneByOneTakesThePixelOverIt) {
  const Picture stamp = PictureFromText({"rg", "b#"});
  struct Case {
    PixelPoint at;
    char expected;
  };
  const Case cases[] = {{{0, 0}, 'r'}, {{-1, 0}, 'g'}, {{0, -1}, 'b'}, {{-1, -1}, '#'}, {{1, 0}, '.'}};
  for (const Case& c : cases) {
    Picture one = PictureFromText({"."});
    PasteAt(one, stamp, c.at);
    EXPECT_EQ(TextOf(one), (std::vector<std::string>{std::string(1, c.expected)}));
  }
}

TEST(SelectionPixels, FillAreaClipsAndRecordsOnlyWhatItCovers) {
  Picture p = PictureFromText({
      ".....",
      ".....",
      ".....",
      ".....",
      ".....",
      ".....",
      ".....",
  });
  EditRecorder recorder(p);
  p.SetChangeRecorder(&recorder);
  FillArea(p, {3, 5, 9, 9}, kBlack);  // over the bottom-right corner
  FillArea(p, {-1, -1, 1, 1}, 0x0000FF);
  FillArea(p, {2, 2, 2, 5}, kBlack);   // empty
  p.SetChangeRecorder(nullptr);
  EXPECT_EQ(TextOf(p), (std::vector<std::string>{"r....", ".....", ".....", ".....", ".....", "...##", "...##"}));
  const PictureEdit edit = recorder.Finish(p);
  EXPECT_EQ(edit.afterColors.size(), 5u);
  edit.Undo(p);
  EXPECT_EQ(TextOf(p)[0], ".....");
  EXPECT_EQ(TextOf(p)[6], ".....");
}

TEST(SelectionPixels, RgbaBytesGiveTheTransparentColourAlphaZero) {
  constexpr ColorValue kMarker = TransparentMarker;
  Picture p;
  p.Replace(3, 1, {0x0000FF, kMarker, 0x336699});
  const std::vector<std::uint8_t> expected = {0xFF, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x99, 0x66, 0x33, 0xFF};
  EXPECT_EQ(RgbaBytes(p, kMarker), expected);
  // Another transparent colour: the marker is an ordinary colour then.
  EXPECT_EQ(RgbaBytes(p, 0x336699)[7], 0xFF);
  EXPECT_EQ(RgbaBytes(p, 0x336699)[11], 0x00);
  EXPECT_TRUE(RgbaBytes(Picture(), kMarker).empty());
}

}  // namespace
}  // namespace tessaline
