#include "core/calc_color_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

TEST(CalcColorView, NearestShownColourIsShownAndNoOtherIsNearer) {
  std::array<unsigned, 32> shown{};
  for (unsigned c5 = 0; c5 < 32; ++c5) shown[c5] = CalcColorToColor(static_cast<CalcColor>(c5)) >> 16;  // blue
  for (unsigned v = 0; v < 256; ++v) {
    const ColorValue nearest = NearestCalcShownColor(RgbToColor(v, v, v));
    const unsigned channel = RedOf(nearest);
    ASSERT_EQ(nearest, RgbToColor(channel, channel, channel)) << v;
    // A colour the calculator shows as it is...
    ASSERT_EQ(CalcAppearance(nearest), nearest) << v;
    // ...and none of those is nearer.
    const unsigned distance = channel > v ? channel - v : v - channel;
    for (const unsigned s : shown) ASSERT_GE(s > v ? s - v : v - s, distance) << v;
  }
  // Where truncating to five bits is a step off: 0x87 shows as 0x84 or 0x8C.
  EXPECT_EQ(CalcAppearance(0x878787), 0x848484u);
  EXPECT_EQ(NearestCalcShownColor(0x8A8A8A), 0x8C8C8Cu);
  EXPECT_EQ(NearestCalcShownColor(0xFF06FE), 0xFF08FFu);
  EXPECT_EQ(NearestCalcShownColor(0x04000004), 0x000000u);  // a tie goes darker; the top byte goes
  EXPECT_EQ(NearestCalcShownColor(TransparentMarker), kWhite);
}

}  // namespace
}  // namespace tessaline
