#pragma once
// The integer value of a text, as the size boxes and the saved colours read
// it: optional leading blanks (codes 0 to 32), an optional sign, then either
// decimal digits or hexadecimal digits after "$", "x", "X", "0x" or "0X",
// and nothing after the digits. A decimal value must fit a signed 32-bit
// integer; a hexadecimal one may use all 32 bits ("$FFFFFFFF" is -1).
// Anything else has no value.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaline {

std::optional<std::int32_t> TextToInt(std::string_view text);

// The text's form as TextToInt reads it, whatever the size of its value:
// the sign, the base, and the digits (all of the base's). None when the
// text is not written as a number.
struct NumberForm {
  bool negative = false;
  bool hex = false;
  std::string_view digits;
};
std::optional<NumberForm> ReadNumberForm(std::string_view text);

}  // namespace tessaline
