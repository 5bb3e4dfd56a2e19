#pragma once
// Conversion between editor colours and calculator colours.

#include <cstdint>

#include "core/color.h"

#include "core/simd.h"

namespace tessaline {

inline constexpr CalcColor kCalcTransparentBit = 0x8000u;
// The transparent pixel the writers produce. The calculator's DIMGROB in an
// early firmware ignored 0x8000, so the transparency bit goes out together
// with blue 1; readers accept any value with bit 15 set.
inline constexpr CalcColor kCalcTransparent = 0x8001u;

// The opaque calculator colour nearest below `color`: the top five bits of
// each channel; the top byte is ignored. Always below 0x8000, so it can
// index a table of the 32768 opaque calculator colours.
constexpr CalcColor OpaqueCalcColor(ColorValue color) {
  const unsigned red5 = (color >> 3) & 0x1Fu;
  const unsigned green5 = (color >> 11) & 0x1Fu;
  const unsigned blue5 = (color >> 19) & 0x1Fu;
  return static_cast<CalcColor>((red5 << 10) | (green5 << 5) | blue5);
}

// A pixel equal to transparentColor (all 32 bits compared) becomes
// kCalcTransparent; any other keeps the top five bits of each channel.
constexpr CalcColor ColorToCalcColor(ColorValue color, ColorValue transparentColor) {
  if (color == transparentColor) return kCalcTransparent;
  return OpaqueCalcColor(color);
}

// Four pixels converted as ColorToCalcColor converts each, packed into one
// 64-bit number with the first pixel in the low 16 bits, as a DIMGROB_P
// literal holds them. Portable: one pixel after the other.
constexpr std::uint64_t PackCalcColors4Portable(const ColorValue* pixels, ColorValue transparentColor) {
  std::uint64_t packed = 0;
  for (int i = 0; i < 4; ++i) packed |= std::uint64_t{ColorToCalcColor(pixels[i], transparentColor)} << (16 * i);
  return packed;
}

#ifdef TESSALINE_SSE2
// All four at once in one vector register (every x86-64 processor has
// SSE2): a statement of a large picture is millions of these.
inline std::uint64_t PackCalcColors4Sse2(const ColorValue* pixels, ColorValue transparentColor) {
  const __m128i colors = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  // The top five bits of red, green and blue moved to 14-10, 9-5 and 4-0.
  const __m128i red = _mm_and_si128(_mm_slli_epi32(colors, 7), _mm_set1_epi32(0x7C00));
  const __m128i green = _mm_and_si128(_mm_srli_epi32(colors, 6), _mm_set1_epi32(0x03E0));
  const __m128i blue = _mm_and_si128(_mm_srli_epi32(colors, 19), _mm_set1_epi32(0x001F));
  const __m128i opaque = _mm_or_si128(_mm_or_si128(red, green), blue);
  const __m128i transparent = _mm_cmpeq_epi32(colors, _mm_set1_epi32(static_cast<int>(transparentColor)));
  const __m128i calc =
      _mm_or_si128(_mm_andnot_si128(transparent, opaque), _mm_and_si128(transparent, _mm_set1_epi32(kCalcTransparent)));
  // The pack to 16 bits saturates signed values: moved down by 0x8000 every
  // value fits, and the top bit flipped back moves it up again.
  const __m128i lowered = _mm_sub_epi32(calc, _mm_set1_epi32(0x8000));
  const __m128i packed = _mm_xor_si128(_mm_packs_epi32(lowered, lowered), _mm_set1_epi16(static_cast<short>(0x8000)));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(packed));
}
#endif

inline std::uint64_t PackCalcColors4(const ColorValue* pixels, ColorValue transparentColor) {
#ifdef TESSALINE_SSE2
  return PackCalcColors4Sse2(pixels, transparentColor);
#else
  return PackCalcColors4Portable(pixels, transparentColor);
#endif
}

// Widens a 5-bit channel to 8 bits by repeating its top bits below it, so
// that 0 stays 0 and 31 becomes 255.
constexpr unsigned Widen5To8(unsigned c5) { return (c5 << 3) | (c5 >> 2); }

// Any value with bit 15 set reads back as TransparentMarker.
constexpr ColorValue CalcColorToColor(CalcColor calc) {
  if (calc & kCalcTransparentBit) return TransparentMarker;
  const unsigned red8 = Widen5To8((calc >> 10) & 0x1Fu);
  const unsigned green8 = Widen5To8((calc >> 5) & 0x1Fu);
  const unsigned blue8 = Widen5To8(calc & 0x1Fu);
  return red8 | (green8 << 8) | (blue8 << 16);
}

}  // namespace tessaline
