/*
 * Checks the line, rectangle and bucket-fill tools on small pictures written as rows of text,
 * where '.' is blank and 'r' is kRed. A line is tested first as a bare list of pixels from
 * ForEachLinePixel, and that list then serves as the reference for what DrawLine paints. The line
 * and rectangle functions return the painted area as a PixelRect whose right and bottom edges lie
 * one past the last pixel, empty when nothing inside the picture was touched. The last test
 * attaches an EditRecorder to the picture, so that painting can be undone and redone.
 */
#include "core/drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/bucket_fill.h"
#include "core/picture_edit.h"
#include "tests/core/text_picture.h"

namespace tessaline {
namespace {

using test::PictureFromText;
using test::TextOf;

constexpr ColorValue kRed = 0x0000FF;

// Keeps the pixels in the order they are visited, so a test can check the direction of the walk as
// well as its shape.
std::vector<PixelPoint> LinePixels(PixelPoint from, PixelPoint to) {
  std::vector<PixelPoint> pixels;
  ForEachLinePixel(from, to, [&](std::int32_t x, std::int32_t y) { pixels.push_back({x, y}); });
  return pixels;
}

// Turns points into text such as (0,0)(1,0), so that a failed comparison prints readable
// coordinates; equal text means the same points in the same order.
std::string Show(const std::vector<PixelPoint>& pixels) {
  std::string text;
  for (const PixelPoint& p : pixels) {
    text += '(';
    text += std::to_string(p.x);
    text += ',';
    text += std::to_string(p.y);
    text += ')';
  }
  return text;
}

TEST(Line, PixelsInEveryOctantAndAtTies) {
  struct Case {
    PixelPoint from, to;
    std::vector<PixelPoint> pixels;
  };
  const Case cases[] = {
      // One line, 5 across and 2 down, turned into each octant.
      {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
      {{0, 0}, {-2, 5}, {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-2, 4}, {-2, 5}}},
      {{0, 0}, {-5, 2}, {{0, 0}, {-1, 0}, {-2, 1}, {-3, 1}, {-4, 2}, {-5, 2}}},
      {{0, 0}, {-5, -2}, {{0, 0}, {-1, 0}, {-2, -1}, {-3, -1}, {-4, -2}, {-5, -2}}},
      {{0, 0}, {-2, -5}, {{0, 0}, {0, -1}, {-1, -2}, {-1, -3}, {-2, -4}, {-2, -5}}},
      {{0, 0}, {2, -5}, {{0, 0}, {0, -1}, {1, -2}, {1, -3}, {2, -4}, {2, -5}}},
      {{0, 0}, {5, -2}, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}, {5, -2}}},
      // Away from the origin, ending at the origin.
      {{13, 8}, {10, 7}, {{13, 8}, {12, 8}, {11, 7}, {10, 7}}},
      // Along the axes, on the diagonals, and a point.
      {{3, 7}, {3, 4}, {{3, 7}, {3, 6}, {3, 5}, {3, 4}}},
      {{3, 7}, {6, 7}, {{3, 7}, {4, 7}, {5, 7}, {6, 7}}},
      {{0, 0}, {3, -3}, {{0, 0}, {1, -1}, {2, -2}, {3, -3}}},
      {{2, 2}, {-1, 5}, {{2, 2}, {1, 3}, {0, 4}, {-1, 5}}},
      {{4, 4}, {4, 4}, {{4, 4}}},
      // Halfway between two pixels the larger coordinate wins, from
      // either end.
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {{4, 2}, {0, 0}, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      {{0, 0}, {4, -2}, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}}},
      {{4, -2}, {0, 0}, {{4, -2}, {3, -1}, {2, -1}, {1, 0}, {0, 0}}},
      {{0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {{0, 0}, {-2, 4}, {{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-2, 4}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(LinePixels(c.from, c.to)), Show(c.pixels))
        << "from " << Show({c.from}) << " to " << Show({c.to});
  }
}

// Every line between two points of a small square, checked against what a
// Bresenham line is: one pixel per step along the longer axis, from one end
// to the other, each the nearest to the ideal line, the same pixels both
// ways.
TEST(Line, EveryLineInASquareIsTheNearestPixelPath) {
  // The square has 13 x 13 points, so 13^4 = 28561 pairs of ends are walked, among them the pairs
  // where both ends are the same point.
  constexpr int kLow = -6;
  constexpr int kHigh = 6;
  for (int x0 = kLow; x0 <= kHigh; ++x0)
    for (int y0 = kLow; y0 <= kHigh; ++y0)
      for (int x1 = kLow; x1 <= kHigh; ++x1)
        for (int y1 = kLow; y1 <= kHigh; ++y1) {
          const PixelPoint from{x0, y0};
          const PixelPoint to{x1, y1};
          const std::vector<PixelPoint> pixels = LinePixels(from, to);
          const int dx = x1 - x0;
          const int dy = y1 - y0;
          const bool xMajor = std::abs(dx) >= std::abs(dy);
          const int major = xMajor ? std::abs(dx) : std::abs(dy);
          const std::string where = Show({from, to});
          // An assertion, because the loop below indexes pixels from 0 to major and relies on this
          // count.
          ASSERT_EQ(pixels.size(), static_cast<std::size_t>(major) + 1) << where;
          ASSERT_EQ(pixels.front(), from) << where;
          ASSERT_EQ(pixels.back(), to) << where;
          for (int i = 0; i <= major; ++i) {
            const PixelPoint p = pixels[static_cast<std::size_t>(i)];
            // The step along the major axis, and the distance from the ideal
            // line on the other: |offset - i * dMinor / major| <= 1/2.
            const int alongMajor = xMajor ? p.x - x0 : p.y - y0;
            const int offMinor = xMajor ? p.y - y0 : p.x - x0;
            const int dMinor = xMajor ? dy : dx;
            ASSERT_EQ(std::abs(alongMajor), i) << where;
            // The bound from above multiplied by 2 * major, which keeps it in whole numbers. For 5
            // across and 2 down at i = 1, row 0 gives |0 - 4| = 4, within 5, while row 1 would
            // give |10 - 4| = 6. A single point has major 0 and no line to measure against.
            if (major > 0) {
              ASSERT_LE(std::abs(2 * offMinor * major - 2 * i * dMinor), major) << where;
            }
          }
          // The way back is reversed before comparing, so ties must fall on the same pixels from
          // both ends, not only be equally near.
          std::vector<PixelPoint> back = LinePixels(to, from);
          std::reverse(back.begin(), back.end());
          ASSERT_EQ(Show(back), Show(pixels)) << where;
        }
}

TEST(Line, DrawLinePaintsThePartInsideThePicture) {
  std::mt19937 random(7);
  // Gives -25 to 34, so ends fall inside the 10 x 8 picture and on all sides of it. The cast comes
  // before the subtraction because the generator's numbers are unsigned and would wrap below zero.
  auto coordinate = [&] { return static_cast<std::int32_t>(random() % 60) - 25; };
  for (int trial = 0; trial < 2000; ++trial) {
    Picture picture = PictureFromText(std::vector<std::string>(8, std::string(10, '.')));
    const PixelPoint from{coordinate(), coordinate()};
    const PixelPoint to{coordinate(), coordinate()};
    const PixelRect painted = DrawLine(picture, from, to, kRed);
    std::vector<std::string> expected(8, std::string(10, '.'));
    // Starts empty and grows by one pixel at a time, with right and bottom kept one past the
    // pixel: a lone pixel at (3, 2) gives {3, 2, 4, 3}. It stays empty when the line misses the
    // picture, which is what DrawLine must then return.
    PixelRect bounds;
    for (const PixelPoint& p : LinePixels(from, to)) {
      if (!picture.Contains(p.x, p.y)) continue;
      expected[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)] = 'r';
      bounds = bounds.IsEmpty() ? PixelRect{p.x, p.y, p.x + 1, p.y + 1}
                                : PixelRect{std::min(bounds.left, p.x), std::min(bounds.top, p.y),
                                            std::max(bounds.right, p.x + 1), std::max(bounds.bottom, p.y + 1)};
    }
    const std::string where = Show({from, to});
    ASSERT_EQ(TextOf(picture), expected) << where;
    ASSERT_EQ(painted, bounds) << where;
  }
}

TEST(Line, EndsFarOutsideThePictureWalkOnlyThePartInside) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::vector<std::string> blank(6, std::string(6, '.'));
  {
    // The corner-to-corner diagonal of the whole 32-bit plane.
    Picture picture = PictureFromText(blank);
    // Each axis spans 2^32 - 1, more than a signed 32-bit number can hold, and a walk over the
    // whole line would take over four billion steps. Since x equals y along it, the line crosses
    // the picture from (0, 0) to (5, 5).
    EXPECT_EQ(DrawLine(picture, {kMin, kMin}, {kMax, kMax}, kRed), (PixelRect{0, 0, 6, 6}));
    EXPECT_EQ(TextOf(picture), (std::vector<std::string>{"r.....", ".r....", "..r...", "...r..", "....r.", ".....r"}));
  }
  {
    // 4e9 across and 3 down, passing the picture halfway along: exactly
    // between rows 3 and 4 at x = 0 (the larger row wins) and just past
    // that after it.
    Picture picture = PictureFromText(blank);
    // At x = 0 the line has gone down half of its 3 rows, so y = 2 + 1.5 = 3.5, which goes to row
    // 4. The next row change is far beyond the 6 columns, so one full row is painted.
    EXPECT_EQ(DrawLine(picture, {-2'000'000'000, 2}, {2'000'000'000, 5}, kRed), (PixelRect{0, 4, 6, 5}));
    EXPECT_EQ(TextOf(picture)[4], "rrrrrr");
    // The same turned on its side.
    picture = PictureFromText(blank);
    EXPECT_EQ(DrawLine(picture, {2, -2'000'000'000}, {5, 2'000'000'000}, kRed), (PixelRect{4, 0, 5, 6}));
  }
  {
    Picture picture = PictureFromText(blank);
    // One line passes to the left of the picture, and the other runs below its last row while
    // crossing its columns. Both must report an empty area and leave the pixels alone.
    EXPECT_TRUE(DrawLine(picture, {-5, -1}, {-5, 3}, kRed).IsEmpty());
    EXPECT_TRUE(DrawLine(picture, {-3'000, 9}, {3'000, 12}, kRed).IsEmpty());
    EXPECT_EQ(TextOf(picture), blank);
  }
}

TEST(Rectangle, CornersInAnyOrderClippedToThePicture) {
  struct Case {
    std::string name;
    PixelPoint a, b;
    std::vector<std::string> outline;
    PixelRect outlinePainted;
    std::vector<std::string> filled;
    PixelRect filledPainted;
  };
  // Both corners belong to the rectangle, so {1, 1} to {4, 3} paints columns 1 to 4 and rows 1 to
  // 3 and reports {1, 1, 5, 4}. Clipping must not move the border: in the case over the left and
  // top edges only the right column and the bottom row show, with no new border along the
  // picture's edge.
  const Case cases[] = {
      {"inside", {1, 1}, {4, 3},
       {"......", ".rrrr.", ".r..r.", ".rrrr.", "......"}, {1, 1, 5, 4},
       {"......", ".rrrr.", ".rrrr.", ".rrrr.", "......"}, {1, 1, 5, 4}},
      {"over the left and top edges", {-2, -3}, {2, 2},
       {"..r...", "..r...", "rrr...", "......", "......"}, {0, 0, 3, 3},
       {"rrr...", "rrr...", "rrr...", "......", "......"}, {0, 0, 3, 3}},
      {"over the right and bottom edges", {3, 2}, {9, 9},
       {"......", "......", "...rrr", "...r..", "...r.."}, {3, 2, 6, 5},
       {"......", "......", "...rrr", "...rrr", "...rrr"}, {3, 2, 6, 5}},
      {"around the whole picture: the border lies outside", {-1, -1}, {6, 5},
       {"......", "......", "......", "......", "......"}, {},
       {"rrrrrr", "rrrrrr", "rrrrrr", "rrrrrr", "rrrrrr"}, {0, 0, 6, 5}},
      {"one row", {4, 2}, {1, 2},
       {"......", "......", ".rrrr.", "......", "......"}, {1, 2, 5, 3},
       {"......", "......", ".rrrr.", "......", "......"}, {1, 2, 5, 3}},
      {"one column", {2, 0}, {2, 3},
       {"..r...", "..r...", "..r...", "..r...", "......"}, {2, 0, 3, 4},
       {"..r...", "..r...", "..r...", "..r...", "......"}, {2, 0, 3, 4}},
      {"one pixel", {5, 4}, {5, 4},
       {"......", "......", "......", "......", ".....r"}, {5, 4, 6, 5},
       {"......", "......", "......", "......", ".....r"}, {5, 4, 6, 5}},
      {"outside", {7, 0}, {9, 4},
       {"......", "......", "......", "......", "......"}, {},
       {"......", "......", "......", "......", "......"}, {}},
  };
  const std::vector<std::string> blank(5, std::string(6, '.'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The four ways of naming the same two corners.
    const std::pair<PixelPoint, PixelPoint> orders[] = {
        {c.a, c.b}, {c.b, c.a}, {{c.a.x, c.b.y}, {c.b.x, c.a.y}}, {{c.b.x, c.a.y}, {c.a.x, c.b.y}}};
    for (const auto& [a, b] : orders) {
      SCOPED_TRACE(Show({a, b}));
      // Each order starts from a blank picture, and so does the filled rectangle below, since
      // paint left by an earlier call would hide missing pixels.
      Picture picture = PictureFromText(blank);
      EXPECT_EQ(DrawRectOutline(picture, a, b, kRed), c.outlinePainted);
      EXPECT_EQ(TextOf(picture), c.outline);
      picture = PictureFromText(blank);
      EXPECT_EQ(DrawFilledRect(picture, a, b, kRed), c.filledPainted);
      EXPECT_EQ(TextOf(picture), c.filled);
    }
  }
}

TEST(Rectangle, RectBetweenHoldsBothCorners) {
  EXPECT_EQ(RectBetween({5, 1}, {2, 7}), (PixelRect{2, 1, 6, 8}));
  EXPECT_EQ(RectBetween({3, 3}, {3, 3}), (PixelRect{3, 3, 4, 4}));
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // The right and bottom edges would be kMax + 1, which does not fit in 32 bits, so they stay at
  // kMax.
  EXPECT_EQ(RectBetween({0, 0}, {kMax, kMax}), (PixelRect{0, 0, kMax, kMax}));
}

// The shapes and the fill write through the Picture's public writing
// functions, so the undo history sees everything they change, and they
// leave the brush colour alone.
TEST(Drawing, EachToolIsOneUndoableStep) {
  struct Case {
    std::string name;
    std::function<void(Picture&)> paint;
  };
  const Case cases[] = {
      {"line", [](Picture& p) { DrawLine(p, {-3, 1}, {9, 4}, kRed); }},
      {"outline", [](Picture& p) { DrawRectOutline(p, {6, 4}, {1, -1}, kRed); }},
      {"filled rectangle", [](Picture& p) { DrawFilledRect(p, {6, 4}, {1, 1}, kRed); }},
      {"bucket fill", [](Picture& p) { BucketFill(p, {0, 0}, kRed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = PictureFromText({"...#....", "...#.gg.", "####.gg.", "........", "....###."});
    // A brush colour unlike kRed, so that a tool which painted by changing the brush would be
    // noticed.
    picture.SetBrushColor(0x123456);
    const std::vector<std::string> before = TextOf(picture);
    EditRecorder recorder(picture);
    picture.SetChangeRecorder(&recorder);
    c.paint(picture);
    // The recorder is taken off before Undo and Redo write to the picture, so that it sees just
    // the tool's own changes.
    picture.SetChangeRecorder(nullptr);
    const std::vector<std::string> after = TextOf(picture);
    // Without a visible change the undo check would pass for a tool that did nothing.
    ASSERT_NE(after, before);
    EXPECT_EQ(picture.BrushColor(), 0x123456u);
    const PictureEdit edit = recorder.Finish(picture);
    edit.Undo(picture);
    EXPECT_EQ(TextOf(picture), before);
    edit.Redo(picture);
    EXPECT_EQ(TextOf(picture), after);
  }
}

}  // namespace
}  // namespace tessaline
