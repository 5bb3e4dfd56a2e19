#include "core/bucket_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "core/picture_edit.h"
#include "tests/core/text_picture.h"

namespace tessaline {
namespace {

using test::PictureFromText;
using test::TextColor;
using test::TextOf;

constexpr ColorValue kRed = 0x0000FF;
constexpr ColorValue kWindowBackground = kSystemColorFlag | 5;  // resolves to white

struct FillCase {
  std::string name;
  std::vector<std::string> before;
  PixelPoint seed;
  ColorValue color;
  std::vector<std::string> after;
  PixelRect changed;
};

TEST(BucketFill, SmallPictures) {
  const std::vector<std::string> ring = {
      "......",
      ".####.",
      ".#..#.",
      ".#..#.",
      ".####.",
      "......",
  };
  const std::vector<std::string> diagonal = {
      "..#g",
      ".#..",
      "#...",
  };
  const FillCase cases[] = {
      {"inside an enclosed area", ring, {2, 3}, kRed,
       {"......", ".####.", ".#rr#.", ".#rr#.", ".####.", "......"}, {2, 2, 4, 4}},
      {"around an enclosed area", ring, {5, 5}, kRed,
       {"rrrrrr", "r####r", "r#..#r", "r#..#r", "r####r", "rrrrrr"}, {0, 0, 6, 6}},
      {"the wall itself", ring, {4, 1}, kRed,
       {"......", ".rrrr.", ".r..r.", ".r..r.", ".rrrr.", "......"}, {1, 1, 5, 5}},
      {"a diagonal gap is a wall", diagonal, {0, 0}, kRed,
       {"rr#g", "r#..", "#..."}, {0, 0, 2, 2}},
      {"the other side of the gap", diagonal, {3, 2}, kRed,
       {"..#g", ".#rr", "#rrr"}, {1, 1, 4, 3}},
      {"one pixel on its own", diagonal, {3, 0}, kRed,
       {"..#r", ".#..", "#..."}, {3, 0, 4, 1}},
      {"the whole picture", {"....", "....", "...."}, {2, 1}, kRed,
       {"rrrr", "rrrr", "rrrr"}, {0, 0, 4, 3}},
      // Arms that the fill reaches only by going down and then up again,
      // on both sides of the seed's column.
      {"a comb, from the middle tooth", {".#.#.#.", ".#.#.#.", ".#.#.#.", "......."}, {2, 0}, kRed,
       {"r#r#r#r", "r#r#r#r", "r#r#r#r", "rrrrrrr"}, {0, 0, 7, 4}},
      {"a winding corridor",
       {
           "#########",
           "#...#...#",
           "#.#.#.#.#",
           "#.#...#.#",
           "#.#####.#",
           "#.......#",
           "#########",
       },
       {3, 1}, kRed,
       {
           "#########",
           "#rrr#rrr#",
           "#r#r#r#r#",
           "#r#rrr#r#",
           "#r#####r#",
           "#rrrrrrr#",
           "#########",
       },
       {1, 1, 8, 6}},
      {"a system colour, resolved first", {"....", ".##.", "...."}, {1, 1}, kWindowBackground,
       {"....", "....", "...."}, {1, 1, 3, 2}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = PictureFromText(c.before);
    EXPECT_EQ(BucketFill(picture, c.seed, c.color), c.changed);
    EXPECT_EQ(TextOf(picture), c.after);
  }
}

TEST(BucketFill, ChangesNothingForItsOwnColourOrOutside) {
  const std::vector<std::string> before = {"..#", ".#g", "#.."};
  const struct {
    std::string name;
    PixelPoint seed;
    ColorValue color;
  } cases[] = {
      {"the region's own colour", {0, 0}, kWhite},
      {"a system colour that resolves to it", {0, 0}, kWindowBackground},
      {"left", {-1, 0}, kRed},
      {"above", {0, -1}, kRed},
      {"right", {3, 0}, kRed},
      {"below", {2, 3}, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = PictureFromText(before);
    int notices = 0;
    picture.SetChangeListener([&](const PictureChange&) { ++notices; });
    EXPECT_TRUE(BucketFill(picture, c.seed, c.color).IsEmpty());
    EXPECT_EQ(TextOf(picture), before);
    EXPECT_EQ(notices, 0);
  }
  Picture empty;
  EXPECT_TRUE(BucketFill(empty, {0, 0}, kRed).IsEmpty());
}

// The plainest possible fill, one pixel at a time from a queue, to compare
// with.
std::vector<ColorValue> ReferenceFill(const Picture& picture, PixelPoint seed, ColorValue color) {
  std::vector<ColorValue> pixels(picture.Pixels().begin(), picture.Pixels().end());
  const std::int32_t w = picture.GetWidth();
  const std::int32_t h = picture.GetHeight();
  const ColorValue target = picture.GetPixel(seed.x, seed.y);
  if (target == color) return pixels;
  auto at = [&](std::int32_t x, std::int32_t y) -> ColorValue& {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
  };
  std::deque<PixelPoint> queue{seed};
  at(seed.x, seed.y) = color;
  while (!queue.empty()) {
    const PixelPoint p = queue.front();
    queue.pop_front();
    for (const PixelPoint n : {PixelPoint{p.x - 1, p.y}, PixelPoint{p.x + 1, p.y}, PixelPoint{p.x, p.y - 1},
                               PixelPoint{p.x, p.y + 1}}) {
      if (n.x < 0 || n.y < 0 || n.x >= w || n.y >= h || at(n.x, n.y) != target) continue;
      at(n.x, n.y) = color;
      queue.push_back(n);
    }
  }
  return pixels;
}

// Random pictures of a few colours, filled from every kind of seed: the
// pixels are the reference fill's, the rectangle bounds exactly what
// changed, every notice covers only changed pixels and together they cover
// all of them, and the undo history takes the fill back.
TEST(BucketFill, MatchesAPlainFillOnRandomPictures) {
  std::mt19937 random(2024);
  const ColorValue palette[] = {kWhite, kBlack, kRed};
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    const auto w = static_cast<std::int32_t>(1 + random() % 14);
    const auto h = static_cast<std::int32_t>(1 + random() % 14);
    const unsigned colours = 2 + random() % 2;
    std::vector<ColorValue> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (ColorValue& c : pixels) c = palette[random() % colours];
    Picture picture;
    picture.Replace(w, h, pixels);
    const PixelPoint seed{static_cast<std::int32_t>(random() % static_cast<unsigned>(w)),
                          static_cast<std::int32_t>(random() % static_cast<unsigned>(h))};
    const ColorValue color = palette[random() % 3] ^ (random() % 2);  // sometimes a new colour
    const std::vector<ColorValue> expected = ReferenceFill(picture, seed, color);

    std::vector<PixelRect> notices;
    picture.SetChangeListener([&](const PictureChange& change) { notices.push_back(change.rect); });
    EditRecorder recorder(picture);
    picture.SetChangeRecorder(&recorder);
    const PixelRect changed = BucketFill(picture, seed, color);
    picture.SetChangeRecorder(nullptr);

    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), picture.Pixels().begin()));
    PixelRect bounds;
    std::vector<int> covered(pixels.size(), 0);
    for (const PixelRect& n : notices) {
      for (std::int32_t y = n.top; y < n.bottom; ++y)
        for (std::int32_t x = n.left; x < n.right; ++x) ++covered[static_cast<std::size_t>(y * w + x)];
    }
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * w + x);
        const bool differs = pixels[i] != expected[i];
        // Each changed pixel is written exactly once; nothing else is.
        ASSERT_EQ(covered[i], differs ? 1 : 0) << x << "," << y;
        if (!differs) continue;
        bounds = bounds.IsEmpty() ? PixelRect{x, y, x + 1, y + 1}
                                  : PixelRect{std::min(bounds.left, x), std::min(bounds.top, y),
                                              std::max(bounds.right, x + 1), std::max(bounds.bottom, y + 1)};
      }
    }
    ASSERT_EQ(changed, bounds);

    recorder.Finish(picture).Undo(picture);
    ASSERT_TRUE(std::equal(pixels.begin(), pixels.end(), picture.Pixels().begin()));
  }
}

// A one-pixel-wide white path on black, starting at the top left corner and
// winding clockwise to the centre, every ring two pixels inside the last: a
// fill that recursed once per pixel would go about side * side / 2 calls
// deep.
struct Spiral {
  std::vector<ColorValue> pixels;
  PixelPoint start;
  PixelPoint end;
};

Spiral MakeSpiral(std::int32_t side) {
  Spiral spiral{std::vector<ColorValue>(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), kBlack),
                {0, 0},
                {0, 0}};
  auto at = [&](std::int32_t x, std::int32_t y) -> ColorValue& {
    return spiral.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)];
  };
  auto isPath = [&](std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < side && y < side && at(x, y) == kWhite;
  };
  const std::int32_t dx[] = {1, 0, -1, 0};
  const std::int32_t dy[] = {0, 1, 0, -1};
  PixelPoint p{0, 0};
  at(0, 0) = kWhite;
  // Right, down and left the whole side; then up and right, down and left,
  // two shorter each turn. The walk stops where the next pixel would touch
  // the path other than at the pixel it comes from.
  std::int32_t length = side - 1;
  for (int segment = 0, direction = 0; length > 0; ++segment, direction = (direction + 1) % 4) {
    for (std::int32_t step = 0; step < length; ++step) {
      const PixelPoint next{p.x + dx[direction], p.y + dy[direction]};
      for (int d = 0; d < 4; ++d) {
        const PixelPoint n{next.x + dx[d], next.y + dy[d]};
        if (n != p && isPath(n.x, n.y)) {
          spiral.end = p;
          return spiral;
        }
      }
      at(next.x, next.y) = kWhite;
      p = next;
    }
    if (segment >= 2 && segment % 2 == 0) length -= 2;
  }
  spiral.end = p;
  return spiral;
}

TEST(BucketFill, SpiralFillsWithoutDeepCalls) {
  constexpr std::int32_t kSide = 2048;
  const Spiral spiral = MakeSpiral(kSide);
  std::vector<ColorValue> filled = spiral.pixels;
  std::replace(filled.begin(), filled.end(), kWhite, kRed);
  const std::size_t path = static_cast<std::size_t>(std::count(spiral.pixels.begin(), spiral.pixels.end(), kWhite));
  // The path runs from the corner to within a couple of pixels of the
  // centre and is half the picture.
  ASSERT_GT(path, spiral.pixels.size() / 2 - kSide);
  ASSERT_LE(std::abs(spiral.end.x - kSide / 2) + std::abs(spiral.end.y - kSide / 2), 4);

  for (const PixelPoint seed : {spiral.start, spiral.end}) {
    Picture picture;
    picture.Replace(kSide, kSide, spiral.pixels);
    EXPECT_EQ(BucketFill(picture, seed, kRed), (PixelRect{0, 0, kSide, kSide}));
    EXPECT_TRUE(std::equal(filled.begin(), filled.end(), picture.Pixels().begin()));
  }
}

TEST(BucketFill, UndoRestoresALargeFillExactly) {
  // Walls of random lines across a picture of two near colours, so the
  // region is ragged and its runs cross the undo history's segments.
  std::mt19937 random(99);
  Picture picture;
  picture.SetWidth(300);
  picture.SetHeight(200);
  picture.SetBrushColor(TextColor('x'));
  picture.FillRect(0, 0, 300, 100);
  for (int i = 0; i < 400; ++i) {
    picture.SetPixel(static_cast<std::int32_t>(random() % 300), static_cast<std::int32_t>(random() % 200), kBlack);
  }
  const std::vector<ColorValue> before(picture.Pixels().begin(), picture.Pixels().end());
  EditRecorder recorder(picture);
  picture.SetChangeRecorder(&recorder);
  EXPECT_FALSE(BucketFill(picture, {150, 150}, kRed).IsEmpty());
  picture.SetChangeRecorder(nullptr);
  const std::vector<ColorValue> after(picture.Pixels().begin(), picture.Pixels().end());
  ASSERT_NE(after, before);

  const PictureEdit edit = recorder.Finish(picture);
  edit.Undo(picture);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), picture.Pixels().begin()));
  edit.Redo(picture);
  EXPECT_TRUE(std::equal(after.begin(), after.end(), picture.Pixels().begin()));
}

}  // namespace
}  // namespace tessaline
