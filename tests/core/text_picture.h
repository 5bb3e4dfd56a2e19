#pragma once
// Small pictures written as text for the drawing tests: one string a row,
// one character a pixel.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline {

// For GoogleTest's messages.
inline void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << "[" << r.left << ", " << r.right << ") x [" << r.top << ", " << r.bottom << ")";
}

namespace test {

// '.' white, '#' black, 'r' red, 'g' green, 'b' blue; 'x' a near-white that
// is not white. Any other colour shows as '?'.
inline ColorValue TextColor(char c) {
  switch (c) {
    case '#': return kBlack;
    case 'r': return 0x0000FF;
    case 'g': return 0x00FF00;
    case 'b': return 0xFF0000;
    case 'x': return 0xFEFFFF;
    default: return kWhite;
  }
}

inline char ColorText(ColorValue c) {
  for (const char t : std::string(".#rgbx")) {
    if (TextColor(t) == c) return t;
  }
  return '?';
}

inline Picture PictureFromText(const std::vector<std::string>& rows) {
  Picture p;
  const auto h = static_cast<std::int32_t>(rows.size());
  const auto w = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
  std::vector<ColorValue> pixels;
  for (const std::string& row : rows) {
    for (const char c : row) pixels.push_back(TextColor(c));
  }
  p.Replace(w, h, pixels);
  return p;
}

inline std::vector<std::string> TextOf(const Picture& p) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < p.GetHeight(); ++y) {
    std::string row;
    for (std::int32_t x = 0; x < p.GetWidth(); ++x) row += ColorText(p.GetPixel(x, y));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace test
}  // namespace tessaline
