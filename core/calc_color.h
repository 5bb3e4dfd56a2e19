#pragma once
// Conversion between editor colours and calculator colours.

#include "core/color.h"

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
