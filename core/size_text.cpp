#include "core/size_text.h"

#include "core/int_text.h"
#include "core/picture.h"

namespace tessaline {
namespace {

bool IsDigitOf(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Whether the text is written as a number, however large: blanks, a sign,
// a hexadecimal mark as TextToInt takes them, then digits alone. Gives
// whether it is negative.
std::optional<bool> LooksLikeNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i)
    if (!IsDigitOf(text[i], hex)) return std::nullopt;
  return negative;
}

const std::string kTooLarge = "The largest size is " + std::to_string(Picture::kMaxSide) + " pixels";
const std::string kNegative = "A size cannot be negative";

}  // namespace

std::optional<std::string> SizeTextProblem(std::string_view text, SizeSide side) {
  if (const std::optional<std::int32_t> value = TextToInt(text)) {
    if (*value < 0) return kNegative;
    if (*value > Picture::kMaxSide) return kTooLarge;
    return std::nullopt;
  }
  if (const std::optional<bool> negative = LooksLikeNumber(text)) return *negative ? kNegative : kTooLarge;
  return side == SizeSide::kWidth ? "The width is not a number" : "The height is not a number";
}

std::string PictureTooLargeText(std::int64_t width, std::int64_t height) {
  const std::string side = std::to_string(Picture::kMaxSide);
  return "The picture would be " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; the largest is " + side + " x " + side;
}

}  // namespace tessaline
