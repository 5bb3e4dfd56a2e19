/*
 * Checks flips, turns, shifts, canvas changes, scales and crops of a Picture by running each on a
 * small picture and comparing the result with one worked out by hand. Letters turns rows of text
 * into a picture and Text reads it back, so a failing comparison shows which pixel went where.
 * Larger pictures come from Random and are held against a plain formula or against their own
 * original after a round trip. The later tests add what surrounds the pixels: sizes that must
 * fail, change notices and undo. Each test builds its own pictures; only the constant texts and
 * kAll are shared.
 */
#include "core/transforms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <algorithm>
#include <climits>
#include <vector>

#include "core/failure.h"
#include "core/picture_edit.h"
#include "tests/core/text_picture.h"

namespace tessaline {
namespace {

// Every pixel its own letter, so that the text shows where each one went:
// a pixel's colour is its character's code.
Picture Letters(const std::vector<std::string>& rows) {
  Picture p;
  std::vector<ColorValue> pixels;
  // The cast to unsigned char keeps each colour between 0 and 255; a negative char would otherwise
  // widen to a huge colour value.
  for (const std::string& row : rows)
    for (const char c : row) pixels.push_back(static_cast<unsigned char>(c));
  // The width is taken from the first row alone, so the rows must all be equally long for the
  // pixel count to match width times height. No rows give a 0 by 0 picture.
  const auto w = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
  p.Replace(w, static_cast<std::int32_t>(rows.size()), pixels);
  return p;
}

// The reverse of Letters. It is exact only for colours that are character codes, because the cast
// to char drops everything above the low byte.
std::vector<std::string> Text(const Picture& p) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < p.GetHeight(); ++y) {
    std::string row;
    for (std::int32_t x = 0; x < p.GetWidth(); ++x) row += static_cast<char>(p.GetPixel(x, y));
    rows.push_back(row);
  }
  return rows;
}

// The same size and seed give the same pixels each time, so the tests call it twice to get an
// original and a working picture instead of copying one. The mask keeps colours to 24 bits, clear
// of values with the top bit set, such as the system colour used further down.
Picture Random(std::int32_t w, std::int32_t h, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<ColorValue> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (ColorValue& c : pixels) c = random() & 0xFFFFFFu;
  Picture p;
  p.Replace(w, h, pixels);
  return p;
}

const std::vector<std::string> k1x1 = {"a"};
const std::vector<std::string> k3x2 = {"abc", "def"};
// 35 different characters, a to z and then A to I, so no two pixels can be mistaken for each
// other.
const std::vector<std::string> k5x7 = {"abcde", "fghij", "klmno", "pqrst", "uvwxy", "zABCD", "EFGHI"};
// Reaches past every side of the pictures it is used on, so clipping turns it into the whole
// picture. It does so only up to 100 pixels a side.
constexpr PixelRect kAll{-100, -100, 100, 100};

using AreaOp = std::function<void(Picture&, const PixelRect&)>;

// Binds the distances so that ShiftWrap fits the AreaOp signature. They are captured by value
// because the lambda outlives this call. Positive distances move right and down.
AreaOp Shift(std::int32_t dx, std::int32_t dy) {
  return [dx, dy](Picture& p, const PixelRect& area) { ShiftWrap(p, area, dx, dy); };
}

TEST(Transforms, AreaOperationsMovePixelsWithinTheClippedArea) {
  struct Case {
    const char* name;
    AreaOp op;
    std::vector<std::string> picture;
    PixelRect area;
    std::vector<std::string> expected;
  };
  // Clipping comes before the move, so pixels wrap or mirror inside the clipped part. In "shift
  // bottom left" the area becomes columns 0 to 1 and rows 4 to 6, holding uv, zA, EF. One step
  // down brings EF to the top, and one step right swaps each pair, giving FE, vu, Az. Pixels
  // outside the area must stay, and an area with nothing left after clipping changes nothing.
  const Case cases[] = {
      {"flip h 1x1", FlipHorizontal, k1x1, kAll, k1x1},
      {"flip v 1x1", FlipVertical, k1x1, kAll, k1x1},
      {"180 1x1", Rotate180, k1x1, kAll, k1x1},
      {"shift 1x1", Shift(3, -2), k1x1, kAll, k1x1},
      {"flip h 3x2", FlipHorizontal, k3x2, kAll, {"cba", "fed"}},
      {"flip v 3x2", FlipVertical, k3x2, kAll, {"def", "abc"}},
      {"180 3x2", Rotate180, k3x2, kAll, {"fed", "cba"}},
      {"shift right 3x2", Shift(1, 0), k3x2, kAll, {"cab", "fde"}},
      {"shift left 3x2", Shift(-1, 0), k3x2, kAll, {"bca", "efd"}},
      {"shift down 3x2", Shift(0, 1), k3x2, kAll, {"def", "abc"}},
      {"shift both 3x2", Shift(2, -1), k3x2, kAll, {"efd", "bca"}},
      {"flip h 5x7", FlipHorizontal, k5x7, kAll,
       {"edcba", "jihgf", "onmlk", "tsrqp", "yxwvu", "DCBAz", "IHGFE"}},
      {"flip v 5x7", FlipVertical, k5x7, kAll,
       {"EFGHI", "zABCD", "uvwxy", "pqrst", "klmno", "fghij", "abcde"}},
      {"180 5x7 (a middle row)", Rotate180, k5x7, kAll,
       {"IHGFE", "DCBAz", "yxwvu", "tsrqp", "onmlk", "jihgf", "edcba"}},
      {"shift up 2 5x7", Shift(0, -2), k5x7, kAll,
       {"klmno", "pqrst", "uvwxy", "zABCD", "EFGHI", "abcde", "fghij"}},
      {"shift down 3 right 2 5x7", Shift(2, 3), k5x7, kAll,
       {"xyuvw", "CDzAB", "HIEFG", "deabc", "ijfgh", "noklm", "stpqr"}},
      // Areas reaching past each edge are clipped to the grid.
      {"flip h top left", FlipHorizontal, k5x7, {-3, -3, 3, 2},
       {"cbade", "hgfij", "klmno", "pqrst", "uvwxy", "zABCD", "EFGHI"}},
      {"flip v right edge", FlipVertical, k5x7, {3, 1, 9, 4},
       {"abcde", "fghst", "klmno", "pqrij", "uvwxy", "zABCD", "EFGHI"}},
      {"180 bottom right", Rotate180, k5x7, {2, 5, 99, 99},
       {"abcde", "fghij", "klmno", "pqrst", "uvwxy", "zAIHG", "EFDCB"}},
      {"shift bottom left", Shift(1, 1), k5x7, {-1, 4, 2, 7},
       {"abcde", "fghij", "klmno", "pqrst", "FEwxy", "vuBCD", "AzGHI"}},
      {"area outside", FlipHorizontal, k3x2, {3, 0, 9, 2}, k3x2},
      {"empty area", Rotate180, k3x2, {1, 1, 1, 2}, k3x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p = Letters(c.picture);
    c.op(p, c.area);
    EXPECT_EQ(Text(p), c.expected);
  }
}

TEST(Transforms, QuarterTurnsSwapTheSides) {
  struct Case {
    std::vector<std::string> picture;
    bool clockwise;
    std::vector<std::string> expected;
  };
  // Clockwise, the left column read from the bottom up becomes the top row: a, d of the 3 x 2
  // picture gives "da". Anticlockwise, the right column read downwards does, giving "cf".
  const Case cases[] = {
      {k1x1, true, k1x1},
      {k1x1, false, k1x1},
      {k3x2, true, {"da", "eb", "fc"}},
      {k3x2, false, {"cf", "be", "ad"}},
      {{"abc"}, true, {"a", "b", "c"}},
      {{"abc"}, false, {"c", "b", "a"}},
      // Square: turned in place.
      {{"abc", "def", "ghi"}, true, {"gda", "heb", "ifc"}},
      {{"abc", "def", "ghi"}, false, {"cfi", "beh", "adg"}},
      {k5x7, true, {"Ezupkfa", "FAvqlgb", "GBwrmhc", "HCxsnid", "IDytoje"}},
  };
  for (const Case& c : cases) {
    // The number is ten times the row count, plus one for clockwise: 21 is the 3 x 2 picture
    // turned clockwise.
    SCOPED_TRACE(c.picture.size() * 10 + c.clockwise);
    Picture p = Letters(c.picture);
    RotateQuarter(p, c.clockwise);
    EXPECT_EQ(Text(p), c.expected);
  }

  // Without pixels the sides swap all the same.
  Picture empty;
  empty.SetWidth(4);
  RotateQuarter(empty, true);
  EXPECT_EQ(empty.GetWidth(), 0);
  EXPECT_EQ(empty.GetHeight(), 4);
}

// Past the tiles' side, square and not, against the turn written plainly.
TEST(Transforms, QuarterTurnsOfLargerPicturesMatchAPixelByPixelTurn) {
  for (const auto& [w, h] : {std::pair{131, 131}, std::pair{130, 67}, std::pair{67, 200}}) {
    for (const bool clockwise : {true, false}) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (clockwise ? " cw" : " ccw"));
      const Picture original = Random(w, h, 7);
      Picture turned = Random(w, h, 7);
      RotateQuarter(turned, clockwise);
      // Fatal checks, because the loops below read the turned picture by its expected sides and
      // would otherwise go outside it.
      ASSERT_EQ(turned.GetWidth(), h);
      ASSERT_EQ(turned.GetHeight(), w);
      for (std::int32_t y = 0; y < w; ++y) {
        for (std::int32_t x = 0; x < h; ++x) {
          // Looks up where the turned pixel came from. With w = 3 and h = 2, the new (0, 0) comes
          // from the old (0, 1) clockwise, the d of "def", and from the old (2, 0) anticlockwise,
          // the c of "abc".
          const ColorValue expected = clockwise ? original.GetPixel(y, h - 1 - x) : original.GetPixel(w - 1 - y, x);
          ASSERT_EQ(turned.GetPixel(x, y), expected) << x << "," << y;
        }
      }
    }
  }
}

TEST(Transforms, EachOperationAndItsInverseGiveTheOriginal) {
  // Clipped to the 97 x 61 picture this is 94 wide and 59 high, so the mirroring meets both an
  // even and an odd side, and a margin at the left and top has to stay untouched.
  const PixelRect inner{3, 2, 100, 61};
  struct Case {
    const char* name;
    std::function<void(Picture&)> op;
    std::function<void(Picture&)> inverse;
  };
  const Case cases[] = {
      {"flip h", [&](Picture& p) { FlipHorizontal(p, inner); }, [&](Picture& p) { FlipHorizontal(p, inner); }},
      {"flip v", [&](Picture& p) { FlipVertical(p, inner); }, [&](Picture& p) { FlipVertical(p, inner); }},
      {"180", [&](Picture& p) { Rotate180(p, inner); }, [&](Picture& p) { Rotate180(p, inner); }},
      {"shift", [&](Picture& p) { ShiftWrap(p, inner, 17, -40); }, [&](Picture& p) { ShiftWrap(p, inner, -17, 40); }},
      {"quarter", [](Picture& p) { RotateQuarter(p, true); }, [](Picture& p) { RotateQuarter(p, false); }},
      {"two quarters are a half", [](Picture& p) { RotateQuarter(p, true);
         RotateQuarter(p, true); },
       [](Picture& p) { Rotate180(p, kAll); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture original = Random(97, 61, 3);
    Picture p = Random(97, 61, 3);
    c.op(p);
    // Without this, an operation and an inverse that both did nothing would pass.
    EXPECT_NE(std::vector<ColorValue>(p.Pixels().begin(), p.Pixels().end()),
              std::vector<ColorValue>(original.Pixels().begin(), original.Pixels().end()));
    c.inverse(p);
    // The comparison below sees only a flat run of pixels. An equal width together with an equal
    // pixel count also settles the height.
    ASSERT_EQ(p.GetWidth(), original.GetWidth());
    EXPECT_TRUE(std::equal(p.Pixels().begin(), p.Pixels().end(), original.Pixels().begin(), original.Pixels().end()));
  }
}

TEST(Transforms, ShiftsByWholeTurnsChangeNothingAndOthersWrap) {
  struct Case {
    std::int32_t dx, dy;
    std::vector<std::string> expected;
  };
  // Distances count modulo the side, with the remainder taken as positive. On 3 x 2, -4 across is
  // 2 to the right and 3 down is 1 down. INT32_MIN leaves 1 modulo 3, though its negation does not
  // fit in 32 bits; INT32_MAX leaves 1 modulo both 3 and 2.
  const Case cases[] = {
      {3, 0, k3x2},   {0, 2, k3x2},   {-6, 4, k3x2},       {300, -200, k3x2}, {4, 0, {"cab", "fde"}},
      {-4, 3, {"efd", "bca"}}, {INT32_MIN, 0, {"cab", "fde"}}, {INT32_MAX, INT32_MAX, {"fde", "cab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    Picture p = Letters(k3x2);
    int notices = 0;
    // Set after Letters has filled the picture, so that only the shift is counted.
    p.SetChangeListener([&](const PictureChange&) { ++notices; });
    ShiftWrap(p, kAll, c.dx, c.dy);
    EXPECT_EQ(Text(p), c.expected);
    // A shift that comes out as no move must stay silent; any other gives a single notice, however
    // far it wraps.
    EXPECT_EQ(notices, c.expected == k3x2 ? 0 : 1);
  }
}

const std::vector<std::string> k5x4 = {"abcde", "fghij", "klmno", "pqrst"};

TEST(Transforms, CanvasSizeAtEachAnchorGrowingAndShrinking) {
  struct Case {
    Anchor anchor;
    std::vector<std::string> grown;   // 3x2 to 5x4
    std::vector<std::string> shrunk;  // 5x4 to 3x2
  };
  // Both directions differ by two pixels a side, so the centre splits evenly, one on each side.
  // The uneven split is tested separately below.
  const Case cases[] = {
      {Anchor::kTopLeft, {"abc--", "def--", "-----", "-----"}, {"abc", "fgh"}},
      {Anchor::kTop, {"-abc-", "-def-", "-----", "-----"}, {"bcd", "ghi"}},
      {Anchor::kTopRight, {"--abc", "--def", "-----", "-----"}, {"cde", "hij"}},
      {Anchor::kLeft, {"-----", "abc--", "def--", "-----"}, {"fgh", "klm"}},
      {Anchor::kCenter, {"-----", "-abc-", "-def-", "-----"}, {"ghi", "lmn"}},
      {Anchor::kRight, {"-----", "--abc", "--def", "-----"}, {"hij", "mno"}},
      {Anchor::kBottomLeft, {"-----", "-----", "abc--", "def--"}, {"klm", "pqr"}},
      {Anchor::kBottom, {"-----", "-----", "-abc-", "-def-"}, {"lmn", "qrs"}},
      {Anchor::kBottomRight, {"-----", "-----", "--abc", "--def"}, {"mno", "rst"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    Picture grown = Letters(k3x2);
    ResizeCanvas(grown, 5, 4, c.anchor, '-');
    EXPECT_EQ(Text(grown), c.grown);
    Picture shrunk = Letters(k5x4);
    ResizeCanvas(shrunk, 3, 2, c.anchor, '-');
    EXPECT_EQ(Text(shrunk), c.shrunk);
    // An odd difference and back: the same pixels at the same anchor.
    Picture there = Letters(k3x2);
    // Three extra pixels a side split at the centre as one before and two after, and the way back
    // must cut the same one and two. If it rounded the other way and cut two at the left, "-abc--"
    // would come back as "bc-".
    ResizeCanvas(there, 6, 5, c.anchor, '-');
    ResizeCanvas(there, 3, 2, c.anchor, '-');
    EXPECT_EQ(Text(there), k3x2);
  }

  // Wider and lower at once; the centre's extra column on the right.
  Picture p = Letters(k5x4);
  // Width 5 to 8 adds one column at the left and two at the right; height 4 to 1 cuts one row
  // above and two below, which leaves "fghij".
  ResizeCanvas(p, 8, 1, Anchor::kCenter, '-');
  EXPECT_EQ(Text(p), std::vector<std::string>{"-fghij--"});
  // The fill is stored as the Picture stores any colour: the transparent
  // marker as it is, a system colour resolved.
  Picture q = Letters(k1x1);
  ResizeCanvas(q, 2, 1, Anchor::kLeft, TransparentMarker);
  EXPECT_EQ(q.GetPixel(1, 0), TransparentMarker);
  ResizeCanvas(q, 3, 1, Anchor::kLeft, 0x80000005u);
  EXPECT_EQ(q.GetPixel(2, 0), ResolveColor(0x80000005u));
}

// What a canvas change cuts off, written back by UncutCanvas at the same
// anchor, gives the old picture again: every anchor, each side grown, kept
// or shrunk (down to one pixel, where nothing of a side but one pixel stays).
TEST(Transforms, CanvasCutAndUncutGiveTheOriginalBack) {
  const Anchor anchors[] = {Anchor::kTopLeft, Anchor::kTop,        Anchor::kTopRight,
                            Anchor::kLeft,    Anchor::kCenter,     Anchor::kRight,
                            Anchor::kBottomLeft, Anchor::kBottom, Anchor::kBottomRight};
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{9, 7}, {5, 7}, {5, 3}, {2, 7}, {9, 2},
                                                         {2, 10}, {1, 1}, {4, 6}, {8, 9}};
  for (const Anchor anchor : anchors) {
    for (const auto& [w, h] : sizes) {
      SCOPED_TRACE(std::to_string(static_cast<int>(anchor)) + ": " + std::to_string(w) + " x " + std::to_string(h));
      Picture p = Letters(k5x7);
      Picture plain = Letters(k5x7);
      std::vector<ColorValue> cut = {'x'};  // replaced, not added to
      ResizeCanvas(p, w, h, anchor, '-', &cut);
      // The same change without a cut list, to show that collecting the cut pixels does not alter
      // the result.
      ResizeCanvas(plain, w, h, anchor, '-');
      EXPECT_EQ(Text(p), Text(plain));
      // Exactly the old pixels that did not stay: none when no side shrinks.
      const std::size_t kept = static_cast<std::size_t>(std::min(w, 5)) * static_cast<std::size_t>(std::min(h, 7));
      // For 2 x 10, 2 * 7 = 14 old pixels stay and 21 are cut; the three added rows do not count.
      EXPECT_EQ(cut.size(), std::size_t{35} - kept);
      // Takes the old size, not the current one. Old size, current size and anchor together tell
      // where the kept block belongs, so the anchor must be the one used for the cut.
      UncutCanvas(p, 5, 7, anchor, cut);
      EXPECT_EQ(Text(p), k5x7);
    }
  }
  // The same size cuts nothing; a cut that does not fit the size fails
  // and leaves the picture as it was.
  Picture p = Letters(k5x7);
  std::vector<ColorValue> cut = {'x'};
  ResizeCanvas(p, 5, 7, Anchor::kCenter, '-', &cut);
  EXPECT_TRUE(cut.empty());
  ResizeCanvas(p, 3, 7, Anchor::kLeft, '-', &cut);
  // Two columns of seven rows. Taking one away leaves 13, which no longer fits the 5 x 7 size.
  ASSERT_EQ(cut.size(), std::size_t{14});
  cut.pop_back();
  EXPECT_THROW(UncutCanvas(p, 5, 7, Anchor::kLeft, cut), Failure);
  EXPECT_THROW(UncutCanvas(p, 0, 7, Anchor::kLeft, cut), Failure);
  EXPECT_EQ(Text(p), (std::vector<std::string>{"abc", "fgh", "klm", "pqr", "uvw", "zAB", "EFG"}));
}

// A scale is taken back by the scale to the old size when each side is
// kept or multiplied by a whole number; a side made smaller loses pixels.
TEST(Transforms, ScalesTakenBackByScalingWhenEachSideIsAWholeMultiple) {
  struct Case {
    std::int32_t width, height;
    bool invertible;
    bool losesPixels;
  };
  // 10 x 13 sets neither flag: it grows both sides, but 13 is no multiple of 7. Only the answer of
  // ScaleIsInvertible is checked there, not the pixels after the round trip.
  const Case cases[] = {{10, 14, true, false}, {15, 7, true, false},  {5, 21, true, false},
                        {35, 49, true, false}, {5, 7, true, false},   {10, 13, false, false},
                        {4, 14, false, true},  {2, 3, false, true},   {7, 5, false, true},
                        {1, 1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(ScaleIsInvertible(5, 7, c.width, c.height), c.invertible);
    // Random colours make a lost pixel show; among equal neighbours the round trip could look
    // unharmed.
    Picture p = Random(5, 7, 3);
    const std::vector<ColorValue> original(p.Pixels().begin(), p.Pixels().end());
    ScaleNearest(p, c.width, c.height);
    ScaleNearest(p, 5, 7);
    const bool same = std::vector<ColorValue>(p.Pixels().begin(), p.Pixels().end()) == original;
    if (c.invertible) EXPECT_TRUE(same);
    if (c.losesPixels) EXPECT_FALSE(same);
  }
  EXPECT_FALSE(ScaleIsInvertible(0, 0, 4, 4));
}

TEST(Transforms, ScalingTakesThePixelUnderEachNewCentre) {
  struct Case {
    std::vector<std::string> picture;
    std::int32_t width, height;
    std::vector<std::string> expected;
  };
  // A new pixel takes the old one at (i + 0.5) * old / new, rounded down. From 3 to 4 columns that
  // is 0.375, 1.125, 1.875 and 2.625, so columns 0, 1, 1, 2 and "abbc". From 2 to 3 rows the
  // middle centre falls exactly on 1.0 and takes the later row.
  const Case cases[] = {
      {k3x2, 6, 4, {"aabbcc", "aabbcc", "ddeeff", "ddeeff"}},
      {{"aabbcc", "aabbcc", "ddeeff", "ddeeff"}, 3, 2, k3x2},
      {k1x1, 3, 2, {"aaa", "aaa"}},
      {k3x2, 4, 3, {"abbc", "deef", "deef"}},
      {k5x7, 2, 3, {"gi", "qs", "AC"}},
      {k5x7, 1, 1, {"r"}},
      {k3x2, 3, 2, k3x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Picture p = Letters(c.picture);
    ScaleNearest(p, c.width, c.height);
    EXPECT_EQ(Text(p), c.expected);
  }
  // Up by eight and down by eight give the original back.
  const Picture original = Random(13, 9, 5);
  Picture p = Random(13, 9, 5);
  // Each pixel becomes an 8 x 8 block, and on the way down the centre 8 * i + 4 lies inside block
  // i.
  ScaleNearest(p, 13 * 8, 9 * 8);
  ScaleNearest(p, 13, 9);
  EXPECT_TRUE(std::equal(p.Pixels().begin(), p.Pixels().end(), original.Pixels().begin(), original.Pixels().end()));
}

TEST(Transforms, CropKeepsTheClippedArea) {
  Picture p = Letters(k5x7);
  Crop(p, PixelRect{1, 5, 99, 99});
  EXPECT_EQ(Text(p), (std::vector<std::string>{"ABCD", "FGHI"}));
  Crop(p, PixelRect{-4, 0, 1, 1});
  EXPECT_EQ(Text(p), std::vector<std::string>{"A"});
  // The picture is one pixel wide by now, so an area starting at column 1 has nothing left after
  // clipping. That must fail rather than give an empty picture.
  EXPECT_THROW(Crop(p, PixelRect{1, 0, 5, 1}), Failure);
  EXPECT_EQ(Text(p), std::vector<std::string>{"A"});
}

TEST(Transforms, BadSizesFailAndLeaveThePictureAsItWas) {
  struct Case {
    std::int32_t width, height;
    bool tooLarge;
  };
  // Zero and negative sides are a plain Failure, while a side above 8192 is OutOfResources. The
  // last case also has a product far beyond 32 bits.
  const Case cases[] = {{0, 4, false},    {4, 0, false},    {-1, 4, false},          {4, -8, false},
                        {8193, 4, true}, {4, 8193, true}, {INT32_MAX, INT32_MAX, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Picture p = Letters(k3x2);
    int notices = 0;
    p.SetChangeListener([&](const PictureChange&) { ++notices; });
    // Both operations run on the same picture, which works because the first must leave it
    // unchanged when it fails.
    for (const auto& op : {std::function<void()>([&] { ResizeCanvas(p, c.width, c.height, Anchor::kCenter, 0); }),
                           std::function<void()>([&] { ScaleNearest(p, c.width, c.height); })}) {
      // Handlers are tried in order, so with OutOfResources first the second one sees only the
      // other failures.
      try {
        op();
        ADD_FAILURE() << "no failure";
      } catch (const OutOfResources&) {
        EXPECT_TRUE(c.tooLarge);
      } catch (const Failure&) {
        EXPECT_FALSE(c.tooLarge);
      }
    }
    EXPECT_EQ(Text(p), k3x2);
    EXPECT_EQ(notices, 0);
  }
  Picture empty;
  // Three wide and no rows: the target size is valid, but there is no pixel to take a colour from.
  empty.SetWidth(3);
  EXPECT_THROW(ScaleNearest(empty, 2, 2), Failure);
}

// One notice and one recorder call per operation, and a recorded step that
// takes the picture back.
TEST(Transforms, OneNoticeEachAndARecordThatUndoes) {
  struct Case {
    const char* name;
    std::function<void(Picture&)> op;
    PictureChange notice;
  };
  // The expected rectangle is the clipped area for a flip, so a bottom of 9 becomes 7, and the
  // whole new picture after a change of size. A square turn keeps its sides and so does not count
  // as resized.
  const Case cases[] = {
      {"flip", [](Picture& p) { FlipHorizontal(p, PixelRect{1, 1, 4, 9}); }, {{1, 1, 4, 7}, false}},
      {"shift", [](Picture& p) { ShiftWrap(p, kAll, 1, 1); }, {{0, 0, 5, 7}, false}},
      {"square turn", [](Picture& p) { Crop(p, {0, 0, 5, 5});
         RotateQuarter(p, true); }, {{0, 0, 5, 5}, false}},
      {"turn", [](Picture& p) { RotateQuarter(p, false); }, {{0, 0, 7, 5}, true}},
      {"canvas", [](Picture& p) { ResizeCanvas(p, 9, 2, Anchor::kBottom, 'z'); }, {{0, 0, 9, 2}, true}},
      {"scale", [](Picture& p) { ScaleNearest(p, 10, 14); }, {{0, 0, 10, 14}, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture p = Letters(k5x7);
    // Made and attached once the picture is filled, so the letters are the state that undo goes
    // back to.
    EditRecorder recorder(p);
    p.SetChangeRecorder(&recorder);
    std::vector<PictureChange> notices;
    p.SetChangeListener([&](const PictureChange& change) { notices.push_back(change); });
    c.op(p);
    // Fatal, since back() on an empty vector is undefined.
    ASSERT_FALSE(notices.empty());
    // The last notice is the one compared, because the square turn crops first and that crop gives
    // a notice of its own.
    EXPECT_EQ(notices.back().rect, c.notice.rect);
    EXPECT_EQ(notices.back().resized, c.notice.resized);
    // Detached before the undo, so that the changes undo makes are not recorded in turn.
    p.SetChangeRecorder(nullptr);
    // Finish is given the picture as the operation left it, so no other edit may come in between.
    // For the square turn this one undo takes back both the crop and the turn.
    recorder.Finish(p).Undo(p);
    EXPECT_EQ(Text(p), k5x7);
  }
}

}  // namespace
}  // namespace tessaline
