#pragma once
// Colour types shared by the whole program.
//
// ColorValue: a 32-bit colour laid out 0x00BBGGRR, red in the lowest byte.
// A value whose top bit is set names a system colour by its low byte (see
// system_colors.h); the Picture resolves such values before storing them.
//
// CalcColor: the calculator's 16-bit pixel: bit 15 transparency, bits 14-10
// red, 9-5 green, 4-0 blue (5 bits each).

#include <cstdint>

namespace tessaline {

using ColorValue = std::uint32_t;
using CalcColor = std::uint16_t;

inline constexpr ColorValue kRgbMask = 0x00FFFFFFu;      // the three channels
inline constexpr ColorValue kTopByteMask = 0xFF000000u;  // alpha or flags
inline constexpr ColorValue kSystemColorFlag = 0x80000000u;

inline constexpr ColorValue kBlack = 0x000000u;
inline constexpr ColorValue kWhite = 0xFFFFFFu;

// The colour that marks transparent pixels: the transparent swatch starts
// every run with it, and both statement readers give it to every pixel they
// read back as transparent. It is one step off white so that it can be told
// apart from white on screen while looking almost the same.
inline constexpr ColorValue TransparentMarker = 0xFFFFFEu;

constexpr std::uint8_t RedOf(ColorValue c) { return static_cast<std::uint8_t>(c); }
constexpr std::uint8_t GreenOf(ColorValue c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t BlueOf(ColorValue c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr ColorValue RgbToColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return ColorValue{r} | (ColorValue{g} << 8) | (ColorValue{b} << 16);
}

}  // namespace tessaline
