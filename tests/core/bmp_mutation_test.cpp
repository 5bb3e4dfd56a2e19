// A small fuzz loop over good BMP files: every byte set to a few telling
// values, every bit flipped, and the file cut short at every length. Each
// result must be a clean load or a Failure that leaves the Picture as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/picture.h"
#include "core/picture_loading.h"
#include "tests/core/bmp_builder.h"

namespace tessaline {
namespace {

using test::BmpFields;
using test::MakeBmp;
using test::PackRows;
using Bytes = std::vector<std::uint8_t>;

std::vector<ColorValue> Palette(int n) {
  std::vector<ColorValue> p;
  for (int i = 0; i < n; ++i) p.push_back(RgbToColor(7 * i + 1, 13 * i + 2, 29 * i + 3));
  return p;
}

struct Seed {
  const char* name;
  Bytes bytes;
};

std::vector<Seed> Seeds() {
  const auto p16 = Palette(16);
  std::vector<Seed> seeds;
  seeds.push_back(
      {"8 bits, 40-byte header",
       MakeBmp({.width = 5, .height = 3, .bitCount = 8, .colorCount = 4, .palette = Palette(4),
                .pixels = PackRows(8, {{0, 1, 2, 3, 0}, {3, 2, 1, 0, 3}, {1, 1, 2, 2, 3}})})});
  seeds.push_back(
      {"1 bit, core header",
       MakeBmp({.width = 9, .height = 2, .bitCount = 1, .headerSize = 12, .palette = Palette(2),
                .pixels = PackRows(1, {{1, 0, 1, 0, 1, 1, 0, 0, 1}, {0, 1, 1, 0, 0, 1, 0, 1, 1}})})});
  seeds.push_back(
      {"RLE8",
       MakeBmp({.width = 6, .height = 4, .bitCount = 8, .compression = 1, .colorCount = 4,
                .palette = Palette(4),
                .pixels = {3, 1, 0, 3, 2, 3, 0, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 0, 6, 2, 0, 1}})});
  seeds.push_back(
      {"RLE4",
       MakeBmp({.width = 7, .height = 3, .bitCount = 4, .compression = 2, .colorCount = 16,
                .palette = p16,
                .pixels = {5, 0x1F, 0, 0, 0, 5, 0x23, 0x45, 0x60, 0, 0, 2, 1, 0, 4, 0xEE, 0, 1}})});
  seeds.push_back(
      {"16 bits, 5-6-5 masks",
       MakeBmp({.width = 3, .height = 2, .bitCount = 16, .compression = 3,
                .masks = {0xF800, 0x07E0, 0x001F},
                .pixels = PackRows(16, {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0x8410}})})});
  seeds.push_back(
      {"32 bits, 124-byte header, top-down",
       MakeBmp({.width = 2, .height = -2, .bitCount = 32, .compression = 3, .headerSize = 124,
                .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                .pixels = PackRows(32, {{0x80112233, 0xFF445566}, {0x00778899, 0x12AABBCC}})})});
  return seeds;
}

// A Picture with content of its own, to see that a failed load keeps it.
struct Target {
  Picture picture;
  int notices = 0;
  Target() {
    picture.SetWidth(2);
    picture.SetHeight(2);
    picture.SetPixel(1, 0, 0x123456);
    picture.SetBrushColor(0x00FF00);
    picture.SetChangeListener([this](const PictureChange&) { ++notices; });
  }
};

struct Tally {
  int loads = 0;
  int failures = 0;
};

// Loads `bytes` into a fresh target and checks the outcome is one of the two
// clean ones; returns the loaded picture's pixels (empty after a failure).
std::vector<ColorValue> LoadCleanly(const Bytes& bytes, Tally& tally, const std::string& what) {
  Target t;
  const std::vector<ColorValue> before(t.picture.Pixels().begin(), t.picture.Pixels().end());
  try {
    LoadFromMemory(t.picture, bytes);
  } catch (const Failure& f) {
    ++tally.failures;
    EXPECT_EQ(t.picture.GetWidth(), 2) << what << ": " << f.what();
    EXPECT_EQ(t.picture.GetHeight(), 2) << what;
    const auto after = t.picture.Pixels();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << what;
    EXPECT_EQ(t.notices, 0) << what;
    return {};
  }
  ++tally.loads;
  const std::int64_t w = t.picture.GetWidth(), h = t.picture.GetHeight();
  EXPECT_TRUE(w >= 0 && w <= Picture::kMaxSide && h >= 0 && h <= Picture::kMaxSide) << what;
  EXPECT_EQ(static_cast<std::int64_t>(t.picture.Pixels().size()), w * h) << what;
  EXPECT_EQ(t.picture.BrushColor(), 0x00FF00u) << what;
  EXPECT_EQ(t.notices, 1) << what;
  for (ColorValue c : t.picture.Pixels()) {
    if ((c & kTopByteMask) != 0) {
      ADD_FAILURE() << what << ": a pixel with a top byte";
      break;
    }
  }
  return {t.picture.Pixels().begin(), t.picture.Pixels().end()};
}

TEST(BmpMutation, ChangedBytesAndBitsLoadCleanlyOrFailCleanly) {
  for (const Seed& seed : Seeds()) {
    SCOPED_TRACE(seed.name);
    Tally tally;
    ASSERT_FALSE(LoadCleanly(seed.bytes, tally, "the seed").empty());
    for (std::size_t i = 0; i < seed.bytes.size(); ++i) {
      const std::uint8_t original = seed.bytes[i];
      std::vector<std::uint8_t> values = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0x02, 0x03,
                                          static_cast<std::uint8_t>(original + 1),
                                          static_cast<std::uint8_t>(original - 1)};
      for (int bit = 0; bit < 8; ++bit) {
        values.push_back(static_cast<std::uint8_t>(original ^ (1u << bit)));
      }
      for (std::uint8_t v : values) {
        if (v == original) continue;
        Bytes mutated = seed.bytes;
        mutated[i] = v;
        LoadCleanly(mutated, tally, "byte " + std::to_string(i) + " = " + std::to_string(v));
        if (testing::Test::HasFailure()) return;  // one mutation's report is enough
      }
    }
    // Both outcomes must occur, or the loop tests less than it seems to.
    EXPECT_GT(tally.loads, 0);
    EXPECT_GT(tally.failures, 0);
  }
}

TEST(BmpMutation, AFileCutShortFailsUnlessOnlyItsLastPaddingOrEndMarkerIsMissing) {
  for (const Seed& seed : Seeds()) {
    SCOPED_TRACE(seed.name);
    Tally tally;
    const std::vector<ColorValue> whole = LoadCleanly(seed.bytes, tally, "the seed");
    for (std::size_t size = 1; size < seed.bytes.size(); ++size) {
      const Bytes cut(seed.bytes.begin(), seed.bytes.begin() + static_cast<std::ptrdiff_t>(size));
      const std::vector<ColorValue> loaded = LoadCleanly(cut, tally, "cut to " + std::to_string(size));
      // Never half a picture: a cut file loads only as the whole picture.
      if (!loaded.empty()) {
        EXPECT_EQ(loaded, whole) << "cut to " << size;
      }
    }
    EXPECT_GT(tally.failures, 0);
  }
}

}  // namespace
}  // namespace tessaline
