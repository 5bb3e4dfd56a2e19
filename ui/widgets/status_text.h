#pragma once
// The status bar's and the controls' tooltip texts, decided without a
// widget.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/calc_color.h"
#include "core/color.h"
#include "core/picture.h"
#include "core/tile_grid.h"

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

// The tile under the cursor, after the pixel's text: "  tile 3, row 0,
// column 3, top left (48, 0)".
inline std::string TileStatusText(std::int64_t index, const TileCell& cell, const PixelRect& rect) {
  char text[128];
  std::snprintf(text, sizeof text, "  tile %lld, row %lld, column %lld, top left (%d, %d)",
                static_cast<long long>(index), static_cast<long long>(cell.row), static_cast<long long>(cell.column),
                rect.left, rect.top);
  return text;
}

// A swatch's tooltip and accessible description: its number (1 to 16),
// its colour, and which pens hold that colour now, e.g. "Swatch 7: #FF0000,
// left and right pen" or "Transparent colour: #FEFFFF". `pens` has a bit for
// each pen (1 left, 2 right, 4 middle). The four swatches beside the zoom
// have no number (`number` 0).
inline std::string SwatchTipText(int number, bool transparent, ColorValue color, unsigned pens) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", RedOf(color), GreenOf(color), BlueOf(color));
  std::string text = transparent ? std::string("Transparent colour") : "Swatch";
  if (!transparent && number > 0) text += " " + std::to_string(number);
  text += ": ";
  text += hex;
  static constexpr const char* kPens[] = {"left", "right", "middle"};
  std::vector<std::string> held;
  for (int pen = 0; pen < 3; ++pen)
    if (pens & (1u << pen)) held.emplace_back(kPens[pen]);
  if (!held.empty()) {
    text += ", ";
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (i > 0) text += i + 1 == held.size() ? " and " : ", ";
      text += held[i];
    }
    text += held.size() == 1 ? " pen" : " pens";
  }
  return text;
}

}  // namespace tessaline
