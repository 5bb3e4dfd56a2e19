#pragma once
// The user-interface colours that a ColorValue with the top bit set names by
// its low byte. Numbered like the classic desktop system colours 0..30
// (0 scroll bar, 5 window background, 15 button face, 18 button text, ...);
// any other number gives black. The table is fixed: the editor keeps its
// own light palette rather than following the desktop theme, so a stored
// swatch value gives the same pixel colour on every machine.

#include "core/color.h"

namespace tessaline {

inline constexpr int kSystemColorCount = 31;

// The colour stored for `value`: the value itself when its top byte is 0;
// the table's colour (or black) when its top bit is set; the low 24 bits
// when the top byte is 0x01..0x7F (an alpha byte from a foreign PNG).
ColorValue ResolveFlaggedColor(ColorValue value);  // a value with a top byte
inline ColorValue ResolveColor(ColorValue value) {
  return (value & kTopByteMask) == 0 ? value : ResolveFlaggedColor(value);
}

}  // namespace tessaline
