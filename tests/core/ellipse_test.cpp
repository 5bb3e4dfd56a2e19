/*
 * Checks ellipse outlines mainly by their properties: a box of w x h pixels must give a thin,
 * closed, mirrored ring that touches its four sides. EllipseOutlinePoints supplies the pixels, and
 * CheckOutline puts them in a set and probes that set with two flood fills, one for connection and
 * one for the inside. The filled ellipse is then held against the same inside, worked out from the
 * outline alone. A few small rings drawn as text, clipping and boxes with extreme corners complete
 * the tests.
 */
#include "core/ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/text_picture.h"

namespace tessaline {
namespace {

using test::PictureFromText;
using test::TextOf;

using PointSet = std::set<std::pair<std::int32_t, std::int32_t>>;

// A set drops repeats and order, so CheckOutline compares its size with the list's to find a pixel
// listed twice.
PointSet SetOf(const std::vector<PixelPoint>& points) {
  PointSet set;
  for (const PixelPoint& p : points) set.insert({p.x, p.y});
  return set;
}

// The outline of the w x h box at the origin as text, '#' on '.'.
std::vector<std::string> OutlineText(std::int32_t w, std::int32_t h) {
  std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
  for (const PixelPoint& p : EllipseOutlinePoints({0, 0}, {w - 1, h - 1})) {
    // CheckOutline prints this text before it has checked a single point, so a point outside the
    // box is skipped here instead of being written outside the rows; the checks of the four sides
    // report it.
    if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h)
      rows[static_cast<std::size_t>(p.y)][static_cast<std::size_t>(p.x)] = '#';
  }
  return rows;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

// Floods from the first pixel to its neighbours, corners included, and compares the number reached
// with the whole set. An empty set does not count as connected.
bool EightConnected(const PointSet& set) {
  if (set.empty()) return false;
  PointSet seen{*set.begin()};
  std::vector<std::pair<std::int32_t, std::int32_t>> todo{*set.begin()};
  while (!todo.empty()) {
    const auto p = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const std::pair<std::int32_t, std::int32_t> q{p.first + dx, p.second + dy};
        if (set.count(q) && seen.insert(q).second) todo.push_back(q);
      }
    }
  }
  return seen.size() == set.size();
}

// An outline and its inside: the box's pixels that cannot be reached from
// outside it through side-joined pixels off the outline.
PointSet OutlineAndInside(const PointSet& outline, std::int32_t w, std::int32_t h) {
  PointSet outside;
  // The flood starts in a margin one pixel wide around the box, which lets it go round to each
  // side even where the outline touches the box's edges.
  std::vector<std::pair<std::int32_t, std::int32_t>> todo{{-1, -1}};
  outside.insert({-1, -1});
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    // Side steps only: a ring may be joined just at corners, and a diagonal step would slip
    // through it. In the 3 x 3 ring the middle would be reached from the corner (0, 0).
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
      const std::pair<std::int32_t, std::int32_t> q{x + dx, y + dy};
      if (q.first < -1 || q.first > w || q.second < -1 || q.second > h || outline.count(q)) continue;
      if (outside.insert(q).second) todo.push_back(q);
    }
  }
  PointSet inside;
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x)
      if (!outside.count({x, y})) inside.insert({x, y});
  }
  return inside;
}

// The properties every outline has, for the w x h box with corners given
// from each of its four corners.
void CheckOutline(std::int32_t w, std::int32_t h) {
  SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + "\n" + Joined(OutlineText(w, h)));
  const std::vector<PixelPoint> points = EllipseOutlinePoints({0, 0}, {w - 1, h - 1});
  const PointSet set = SetOf(points);
  ASSERT_EQ(set.size(), points.size()) << "a pixel listed twice";
  // The corners may come in any order.
  EXPECT_EQ(SetOf(EllipseOutlinePoints({w - 1, h - 1}, {0, 0})), set);
  EXPECT_EQ(SetOf(EllipseOutlinePoints({w - 1, 0}, {0, h - 1})), set);
  EXPECT_EQ(SetOf(EllipseOutlinePoints({0, h - 1}, {w - 1, 0})), set);

  // The starting values lie past the opposite sides, so the first pixel inside the box replaces
  // them.
  std::int32_t left = w, right = -1, top = h, bottom = -1;
  for (const auto& [x, y] : set) {
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
    EXPECT_TRUE(set.count({w - 1 - x, y})) << "not mirrored left to right at " << x << "," << y;
    EXPECT_TRUE(set.count({x, h - 1 - y})) << "not mirrored top to bottom at " << x << "," << y;
  }
  // Inside its box, touching all four sides.
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(right, w - 1);
  EXPECT_EQ(bottom, h - 1);
  EXPECT_TRUE(EightConnected(set));

  // The box turned a quarter gives the ellipse turned a quarter.
  PointSet turned;
  // The box is asked for with its sides swapped and each pixel is swapped back, so a rule that
  // treats x and y differently shows up.
  for (const auto& [x, y] : SetOf(EllipseOutlinePoints({0, 0}, {h - 1, w - 1}))) turned.insert({y, x});
  EXPECT_EQ(turned, set);

  // A box this narrow is filled whole, and a full 2 x 2 block would break the thinness checks
  // further on, so they are left out.
  if (w <= 2 || h <= 2) {
    // No inside: the whole box.
    EXPECT_EQ(set.size(), static_cast<std::size_t>(w * h));
    return;
  }
  // One pixel thin: no 2 x 2 block holds three pixels of the outline (the
  // corner of such an L is a pixel where a step along a side would do), and
  // no pixel could go without opening the ring (letting the outside in to
  // the middle), cutting a piece off or leaving a side untouched.
  for (std::int32_t y = -1; y < h; ++y) {
    for (std::int32_t x = -1; x < w; ++x) {
      // The blocks start at -1, so those overlapping the box's edge are counted as well. In the 3
      // x 3 ring the block at (0, 0) holds (1, 0) and (0, 1), the two allowed.
      const int count = static_cast<int>(set.count({x, y}) + set.count({x + 1, y}) + set.count({x, y + 1}) +
                                         set.count({x + 1, y + 1}));
      EXPECT_LE(count, 2) << "doubled pixels at " << x << "," << y;
    }
  }
  // Takes out one pixel at a time. The ring is as thin as it can be when each removal breaks at
  // least one of three things: the sides, the closed middle or the connection.
  for (const auto& p : set) {
    PointSet without = set;
    without.erase(p);
    const bool sidesKept = std::any_of(without.begin(), without.end(), [](auto q) { return q.first == 0; }) &&
                           std::any_of(without.begin(), without.end(), [&](auto q) { return q.first == w - 1; }) &&
                           std::any_of(without.begin(), without.end(), [](auto q) { return q.second == 0; }) &&
                           std::any_of(without.begin(), without.end(), [&](auto q) { return q.second == h - 1; });
    const PointSet filled = OutlineAndInside(without, w, h);
    const bool closed = filled.count({w / 2, h / 2}) != 0;
    EXPECT_FALSE(sidesKept && closed && EightConnected(without))
        << "a pixel that could go at " << p.first << "," << p.second;
  }
  // Closed: the box's middle is inside, cut off from the outside.
  const PointSet filled = OutlineAndInside(set, w, h);
  // The filled set contains the outline too, so the middle must also be shown not to be an outline
  // pixel.
  EXPECT_TRUE(filled.count({w / 2, h / 2}) && !set.count({w / 2, h / 2}));
}

TEST(Ellipse, EveryBoxUpToEightEachWayIsAThinClosedSymmetricRing) {
  for (std::int32_t w = 1; w <= 8; ++w) {
    for (std::int32_t h = 1; h <= 8; ++h) CheckOutline(w, h);
  }
}

TEST(Ellipse, LargerAndFlatterBoxesKeepTheRingsProperties) {
  for (const auto& [w, h] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {9, 9}, {10, 10}, {15, 16}, {16, 4}, {20, 6}, {21, 3}, {33, 17}, {24, 25}, {64, 5}, {3, 50}}) {
    CheckOutline(w, h);
  }
}

TEST(Ellipse, SmallOutlinesAsDrawn) {
  EXPECT_EQ(OutlineText(3, 3), (std::vector<std::string>{".#.", "#.#", ".#."}));
  EXPECT_EQ(OutlineText(4, 4), (std::vector<std::string>{".##.", "#..#", "#..#", ".##."}));
  EXPECT_EQ(OutlineText(5, 5), (std::vector<std::string>{".###.", "#...#", "#...#", "#...#", ".###."}));
  EXPECT_EQ(OutlineText(8, 4), (std::vector<std::string>{".######.", "#......#", "#......#", ".######."}));
  EXPECT_EQ(OutlineText(7, 5), (std::vector<std::string>{"..###..", ".#...#.", "#.....#", ".#...#.", "..###.."}));
  EXPECT_EQ(OutlineText(8, 8), (std::vector<std::string>{"..####..", ".#....#.", "#......#", "#......#", "#......#",
                                                         "#......#", ".#....#.", "..####.."}));
  EXPECT_EQ(OutlineText(2, 2), (std::vector<std::string>{"##", "##"}));
  EXPECT_EQ(OutlineText(1, 4), (std::vector<std::string>{"#", "#", "#", "#"}));
}

TEST(Ellipse, FilledIsTheOutlineAndItsInside) {
  for (std::int32_t w = 1; w <= 12; ++w) {
    for (std::int32_t h = 1; h <= 12; ++h) {
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
      Picture picture;
      // A white margin one pixel wide surrounds the box, so paint that spills over an edge is
      // seen. The box runs from (1, 1) to (w, h), which is why the pixels are moved back by one
      // before they are compared.
      picture.Replace(w + 2, h + 2, std::vector<ColorValue>(static_cast<std::size_t>((w + 2) * (h + 2)), kWhite));
      const PixelRect painted = DrawFilledEllipse(picture, {w, h}, {1, 1}, kBlack);
      EXPECT_EQ(painted, (PixelRect{1, 1, w + 1, h + 1}));
      PointSet filled;
      for (std::int32_t y = 0; y < h + 2; ++y) {
        for (std::int32_t x = 0; x < w + 2; ++x)
          if (picture.GetPixel(x, y) == kBlack) filled.insert({x - 1, y - 1});
      }
      EXPECT_EQ(filled, OutlineAndInside(SetOf(EllipseOutlinePoints({0, 0}, {w - 1, h - 1})), w, h));
    }
  }
}

TEST(Ellipse, DrawingPaintsTheOutlineClippedToThePicture) {
  Picture picture = PictureFromText({".......", ".......", ".......", ".......", "......."});
  EXPECT_EQ(DrawEllipseOutline(picture, {1, 0}, {5, 4}, 0x0000FF), (PixelRect{1, 0, 6, 5}));
  EXPECT_EQ(TextOf(picture), (std::vector<std::string>{"..rrr..", ".r...r.", ".r...r.", ".r...r.", "..rrr.."}));

  // Half outside: only the part inside is painted, and said.
  picture = PictureFromText({"....", "....", "...."});
  // The box is 5 x 5 with its top row at y = -1 and its bottom row at y = 3, both outside the 3
  // rows. Only the right side at x = 2 is left, so the reported area is one column wide.
  EXPECT_EQ(DrawEllipseOutline(picture, {-2, -1}, {2, 3}, kBlack), (PixelRect{2, 0, 3, 3}));
  EXPECT_EQ(TextOf(picture), (std::vector<std::string>{"..#.", "..#.", "..#."}));
  picture = PictureFromText({"....", "....", "...."});
  EXPECT_EQ(DrawFilledEllipse(picture, {-2, -1}, {2, 3}, kBlack), (PixelRect{0, 0, 3, 3}));
  EXPECT_EQ(TextOf(picture), (std::vector<std::string>{"###.", "###.", "###."}));

  // Wholly outside, or on an empty picture: nothing.
  picture = PictureFromText({"...", "..."});
  EXPECT_TRUE(DrawEllipseOutline(picture, {5, 5}, {9, 9}, kBlack).IsEmpty());
  EXPECT_TRUE(DrawFilledEllipse(picture, {-9, -9}, {-5, -5}, kBlack).IsEmpty());
  EXPECT_EQ(TextOf(picture), (std::vector<std::string>{"...", "..."}));
  Picture empty;
  EXPECT_TRUE(DrawEllipseOutline(empty, {0, 0}, {3, 3}, kBlack).IsEmpty());
  EXPECT_TRUE(DrawFilledEllipse(empty, {0, 0}, {3, 3}, kBlack).IsEmpty());
}

TEST(Ellipse, AHugeBoxIsCutToTheLargestSideAndStaysQuick) {
  constexpr std::int32_t kMin = INT32_MIN;
  constexpr std::int32_t kMax = INT32_MAX;
  // The cut keeps the first corner given: with kMax first, the points lie in the last
  // kMaxEllipseSide pixels up to kMax. No upper check is needed, as a 32-bit value cannot exceed
  // kMax.
  const std::vector<PixelPoint> points = EllipseOutlinePoints({kMax, kMax}, {kMin, kMin});
  ASSERT_FALSE(points.empty());
  for (const PixelPoint& p : points) {
    ASSERT_GE(p.x, kMax - (kMaxEllipseSide - 1));
    ASSERT_GE(p.y, kMax - (kMaxEllipseSide - 1));
  }
  Picture picture = PictureFromText({"...", "...", "..."});
  // Here the first corner is at kMin, so the cut box ends long before it reaches the picture,
  // though the uncut one would cross it.
  DrawFilledEllipse(picture, {kMin, kMin}, {kMax, kMax}, kBlack);
  DrawEllipseOutline(picture, {kMin, 1}, {kMax, 1}, kBlack);
  EXPECT_EQ(TextOf(picture), (std::vector<std::string>{"...", "...", "..."}));
}

}  // namespace
}  // namespace tessaline
