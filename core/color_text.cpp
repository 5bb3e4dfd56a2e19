/*
 * Turns typed text into a colour and colours back into text. ReadColorText trims blanks, drops one
 * leading #, and lets the digit count choose the notation: six digits are RGB, four are a
 * calculator pixel. Failures come back as a sentence with no colour set.
 */
#include "core/color_text.h"

#include <cstdio>

#include "core/calc_color.h"

namespace tessaline {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Quoted for a message, cut short: a pasted page must not become one.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 24;
  std::string quoted(1, '"');
  quoted.append(text.substr(0, kShown));
  if (text.size() > kShown) quoted.append("...");
  quoted.push_back('"');
  return quoted;
}

}  // namespace

ColorTextReading ReadColorText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return {std::nullopt, "Type a colour as #RRGGBB, or as the calculator's #XXXX."};
  // Kept from before the # is dropped, so that a message quotes what the user typed.
  const std::string_view typed = text;
  if (text.front() == '#') text.remove_prefix(1);
  unsigned value = 0;
  bool digits = text.size() == 4 || text.size() == 6;
  for (std::size_t i = 0; digits && i < text.size(); ++i) {
    const int digit = HexValue(text[i]);
    digits = digit >= 0;
    // The mask turns the -1 of a bad character into 15; the value is then discarded, because
    // digits is already false and ends the loop.
    value = value << 4 | static_cast<unsigned>(digit & 0xF);
  }
  if (!digits) {
    std::string problem = Quoted(typed);
    problem.append(" is no colour: type # and six hexadecimal digits (#RRGGBB), or # and the calculator's four "
                   "(#XXXX, from #0000 to #7FFF).");
    return {std::nullopt, problem};
  }
  if (text.size() == 6) {
    // Typed order puts red highest, ColorValue puts it lowest: #FF8000 reads as 0xFF8000 and is
    // returned as 0x000080FF.
    const auto channel = [value](int shift) { return static_cast<std::uint8_t>(value >> shift); };
    return {RgbToColor(channel(16), channel(8), channel(0)), {}};
  }
  if (value & kCalcTransparentBit) {
    std::string problem = CalcColorHexText(static_cast<CalcColor>(value));
    problem.append(" is the calculator's transparent pixel, not a colour: its colours run from #0000 to #7FFF.");
    return {std::nullopt, problem};
  }
  return {CalcColorToColor(static_cast<CalcColor>(value)), {}};
}

std::string ColorHexText(ColorValue color) {
  // Exactly # plus six digits and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", RedOf(color), GreenOf(color), BlueOf(color));
  return text;
}

std::string CalcColorHexText(CalcColor calc) {
  char text[8];
  std::snprintf(text, sizeof text, "#%04X", static_cast<unsigned>(calc));
  return text;
}

}  // namespace tessaline
