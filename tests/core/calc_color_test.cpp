#include "core/calc_color.h"

#include <gtest/gtest.h>

namespace tessaline {
namespace {

struct ColorCase {
  ColorValue in;
  CalcColor calc;
  ColorValue back;
};

TEST(CalcColor, WorkedValues) {
  const ColorCase cases[] = {
      {0x000000, 0x0000, 0x000000}, {0xFFFFFF, 0x7FFF, 0xFFFFFF}, {0x0000FF, 0x7C00, 0x0000FF},
      {0x00FF00, 0x03E0, 0x00FF00}, {0xFF0000, 0x001F, 0xFF0000}, {0x000080, 0x4000, 0x000084},
      {0xAAAAAA, 0x56B5, 0xADADAD}, {0x123456, 0x28C2, 0x103152}, {0xFFFFFE, 0x8001, 0xFFFFFE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ColorToCalcColor(c.in, TransparentMarker), c.calc);
    EXPECT_EQ(CalcColorToColor(c.calc), c.back);
  }
}

TEST(CalcColor, EveryOpaqueCalcColorSurvivesTheRoundTrip) {
  for (unsigned calc = 0; calc < 0x8000; ++calc) {
    const ColorValue widened = CalcColorToColor(static_cast<CalcColor>(calc));
    ASSERT_EQ(widened & kTopByteMask, 0u);
    ASSERT_EQ(ColorToCalcColor(widened, TransparentMarker), calc) << calc;
  }
}

TEST(CalcColor, ChannelsComeBackWithTheirTopFiveBitsRepeated) {
  for (unsigned x = 0; x < 256; ++x) {
    const ColorValue color = RgbToColor(x, x, x);
    const ColorValue back = CalcColorToColor(ColorToCalcColor(color, TransparentMarker));
    const unsigned expected = (x & 0xF8) | (x >> 5);
    ASSERT_EQ(back, RgbToColor(expected, expected, expected)) << x;
  }
}

TEST(CalcColor, AnySetTransparencyBitReadsAsTheMarker) {
  for (CalcColor calc : {CalcColor{0x8000}, CalcColor{0x8001}, CalcColor{0xFFFF}})
    EXPECT_EQ(CalcColorToColor(calc), TransparentMarker);
}

TEST(CalcColor, TheTransparentColourIsWhateverTheSwatchHolds) {
  // Once the swatch is recoloured the old marker is an ordinary near-white,
  // and the new colour, black included, is the transparent one.
  EXPECT_EQ(ColorToCalcColor(TransparentMarker, kBlack), 0x7FFF);
  EXPECT_EQ(ColorToCalcColor(kBlack, kBlack), 0x8001);
  EXPECT_EQ(ColorToCalcColor(kWhite, kWhite), 0x8001);
  // The whole 32 bits are compared; a top byte is dropped from the colour.
  EXPECT_EQ(ColorToCalcColor(0x0AFFFFFF, kWhite), 0x7FFF);
  EXPECT_EQ(ColorToCalcColor(kWhite, 0x0AFFFFFF), 0x7FFF);
}

// Four pixels at a time, portable and in vector registers, give each
// pixel's ColorToCalcColor: colours of every channel value, the transparent
// one wherever it stands among the four, and transparent colours outside
// the 24-bit colours (a flag above the channels, all bits set).
TEST(CalcColor, FourAtOnceAreFourOneByOne) {
  const ColorValue transparents[] = {TransparentMarker, kBlack, kWhite, 0x01000000u, 0xFFFFFFFFu};
  std::uint32_t noise = 7;
  for (const ColorValue transparent : transparents) {
    for (int i = 0; i < 20000; ++i) {
      ColorValue pixels[4];
      for (int k = 0; k < 4; ++k) {
        noise = noise * 1664525u + 1013904223u;
        pixels[k] = (noise >> 29) == 0 ? transparent : (noise >> 3) & kRgbMask;
        if (i < 256) pixels[k] = RgbToColor(i, 255 - i, i * 7);  // every channel value
      }
      std::uint64_t expected = 0;
      for (int k = 0; k < 4; ++k) expected |= std::uint64_t{ColorToCalcColor(pixels[k], transparent)} << (16 * k);
      ASSERT_EQ(PackCalcColors4Portable(pixels, transparent), expected) << i;
#ifdef TESSALINE_SSE2
      ASSERT_EQ(PackCalcColors4Sse2(pixels, transparent), expected) << i;
#endif
      ASSERT_EQ(PackCalcColors4(pixels, transparent), expected) << i;
    }
  }
}

}  // namespace
}  // namespace tessaline
