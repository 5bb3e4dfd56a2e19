/*
 * Words the reasons for refusing a size, either one typed side or a whole picture, with the limit
 * taken from Picture::kMaxSide.
 */
#include "core/size_text.h"

#include "core/int_text.h"
#include "core/picture.h"

namespace tessaline {
namespace {

const std::string kTooLarge = "The largest size is " + std::to_string(Picture::kMaxSide) + " pixels";
const std::string kNegative = "A size cannot be negative";

// The sides are 64-bit so that a size beyond the 32-bit range is still reported with its real
// numbers.
std::string TooLargeText(std::string_view verb, std::int64_t width, std::int64_t height) {
  const std::string side = std::to_string(Picture::kMaxSide);
  return "The picture " + std::string(verb) + " " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; the largest is " + side + " x " + side;
}

}  // namespace

std::optional<std::string> SizeTextProblem(std::string_view text, SizeSide side) {
  // Values that fit 32 bits are settled here: 0 passes, -1 is negative and 8193 is too large. Text
  // that TextToInt cannot read goes on to the check below.
  if (const std::optional<std::int32_t> value = TextToInt(text)) {
    if (*value < 0) return kNegative;
    if (*value > Picture::kMaxSide) return kTooLarge;
    return std::nullopt;
  }
  // Written as a number but beyond 32 bits: still a size, only too large.
  if (const std::optional<NumberForm> form = ReadNumberForm(text)) return form->negative ? kNegative : kTooLarge;
  return side == SizeSide::kWidth ? "The width is not a number" : "The height is not a number";
}

std::string PictureTooLargeText(std::int64_t width, std::int64_t height) {
  return TooLargeText("would be", width, height);
}

std::string PictureIsTooLargeText(std::int64_t width, std::int64_t height) {
  return TooLargeText("is", width, height);
}

}  // namespace tessaline
