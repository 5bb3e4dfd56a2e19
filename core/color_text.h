#pragma once
// Colours written as text, as the colour dialog takes them: "#RRGGBB" (red,
// green, blue, two hexadecimal digits each) or the calculator's own 16-bit
// pixel "#XXXX" (four digits, as the status bar shows it: bits 14-10 red,
// 9-5 green, 4-0 blue), which stands for the colour the calculator shows.

#include <optional>
#include <string>
#include <string_view>

#include "core/color.h"

namespace tessaline {

// A colour, or why the text holds none (a sentence for the user).
struct ColorTextReading {
  std::optional<ColorValue> color;
  std::string problem;
};

// Blanks around the text are ignored, the "#" may be left out and the
// digits may be of either case. A calculator pixel with its top bit set is
// the transparent pixel, which no colour picked here stands for: a problem.
ColorTextReading ReadColorText(std::string_view text);

// "#RRGGBB", upper case.
std::string ColorHexText(ColorValue color);

// "#XXXX", upper case.
std::string CalcColorHexText(CalcColor calc);

}  // namespace tessaline
