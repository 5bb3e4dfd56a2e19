/*
 * Text becomes a number in two passes: ReadNumberForm settles the sign, the base and that each
 * digit belongs to that base, then TextToInt adds up the digits it returns. The second pass can
 * therefore use the digit values without checking them again, and only has the range left to
 * refuse.
 */
#include "core/int_text.h"

namespace tessaline {
namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<NumberForm> ReadNumberForm(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  NumberForm form;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    form.negative = text[i] == '-';
    ++i;
  }
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    form.hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    form.hex = true;
    i += 2;
  }
  form.digits = text.substr(i);
  if (form.digits.empty()) return std::nullopt;  // no digits at all
  for (const char c : form.digits) {
    if (form.hex ? HexDigitValue(c) < 0 : (c < '0' || c > '9')) return std::nullopt;
  }
  return form;
}

std::optional<std::int32_t> TextToInt(std::string_view text) {
  const std::optional<NumberForm> form = ReadNumberForm(text);
  if (!form) return std::nullopt;
  std::uint64_t value = 0;
  if (form->hex) {
    for (const char c : form->digits) {
      value = value * 16 + static_cast<unsigned>(HexDigitValue(c));
      // Checked after each digit, so the next multiplication by 16 cannot overflow 64 bits;
      // leading zeros cost nothing.
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    // Negation wraps within 32 bits: "-$1" gives 0xFFFFFFFF, which is -1, and "-$FFFFFFFF" gives
    // 1.
    const auto bits = static_cast<std::uint32_t>(form->negative ? 0u - value : value);
    return static_cast<std::int32_t>(bits);
  }

  // The negative range reaches one further, so "-2147483648" is read while "2147483648" is
  // refused.
  const std::uint64_t limit = form->negative ? 2147483648u : 2147483647u;
  for (const char c : form->digits) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit) return std::nullopt;
  }
  return form->negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                        : static_cast<std::int32_t>(value);
}

}  // namespace tessaline
