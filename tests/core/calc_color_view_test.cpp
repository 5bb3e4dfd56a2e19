#include "core/calc_color_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace tessaline {
namespace {

// The long way round, as the statement writers and readers take a colour:
// with a transparent colour that differs from it.
ColorValue ThroughTheCalculator(ColorValue c) {
  const ColorValue notTransparent = (c & kRgbMask) ^ 1;
  return CalcColorToColor(ColorToCalcColor(c & kRgbMask, notTransparent));
}

TEST(CalcColorView, AgreesWithTheConversionsForEveryChannelValue) {
  for (unsigned v = 0; v < 256; ++v) {
    for (const ColorValue c : {RgbToColor(v, 0, 0), RgbToColor(0, v, 0), RgbToColor(0, 0, v),
                               RgbToColor(v, 255 - v, v ^ 0x5A)}) {
      ASSERT_EQ(CalcAppearance(c), ThroughTheCalculator(c)) << std::hex << c;
    }
  }
  std::mt19937 random(1);
  for (int i = 0; i < 100000; ++i) {
    const ColorValue c = random() & kRgbMask;
    ASSERT_EQ(CalcAppearance(c), ThroughTheCalculator(c)) << std::hex << c;
  }
}

TEST(CalcColorView, ShowsEveryColourOpaqueAndIgnoresTheTopByte) {
  // The transparent marker is a near-white like any other here.
  EXPECT_EQ(CalcAppearance(TransparentMarker), kWhite);
  EXPECT_EQ(CalcAppearance(0x07FFFFFF), kWhite);
  EXPECT_EQ(CalcAppearance(0xFF123456), CalcAppearance(0x123456));
  EXPECT_EQ(CalcAppearance(0xFFFFFFFF), kWhite);  // what GetPixel gives outside
  // What the calculator shows, it shows unchanged.
  for (const ColorValue c : {0x123456u, 0xABCDEFu, 0x070707u, 0xF8F8F8u}) {
    EXPECT_EQ(CalcAppearance(CalcAppearance(c)), CalcAppearance(c));
  }
}

TEST(CalcColorView, MapsASpanIntoAnotherOrInPlace) {
  std::vector<ColorValue> pixels;
  std::mt19937 random(2);
  for (int i = 0; i < 1000; ++i) pixels.push_back(random() & kRgbMask);
  std::vector<ColorValue> expected;
  for (const ColorValue c : pixels) expected.push_back(CalcAppearance(c));

  std::vector<ColorValue> out(pixels.size() + 1, 0xABCDEF);
  MapToCalcAppearance(pixels, out);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
  EXPECT_EQ(out.back(), 0xABCDEFu);  // nothing past the end

  MapToCalcAppearance(pixels, pixels);
  EXPECT_EQ(pixels, expected);
}

}  // namespace
}  // namespace tessaline
