#pragma once
// The status bar's texts, decided without a widget.

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/calc_color.h"
#include "core/color.h"

namespace tessaline {

// The pixel under the cursor: "(x, y)  #RRGGBB  calculator #XXXX", or
// "... calculator: transparent" for a pixel of the transparent colour.
inline std::string PixelStatusText(std::int32_t x, std::int32_t y, ColorValue color, ColorValue transparent) {
  char text[96];
  if (color == transparent) {
    std::snprintf(text, sizeof text, "(%d, %d)  #%02X%02X%02X  calculator: transparent", x, y, RedOf(color),
                  GreenOf(color), BlueOf(color));
  } else {
    std::snprintf(text, sizeof text, "(%d, %d)  #%02X%02X%02X  calculator #%04X", x, y, RedOf(color), GreenOf(color),
                  BlueOf(color), static_cast<unsigned>(ColorToCalcColor(color, transparent)));
  }
  return text;
}

}  // namespace tessaline
