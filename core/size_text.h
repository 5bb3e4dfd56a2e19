#pragma once
// Why a size cannot be taken, in the user's words: the size boxes show it
// beside the box, the statement readers report it for a statement whose
// picture is too large, the picture loaders for a file or clipboard picture
// that is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

enum class SizeSide { kWidth, kHeight };

// Why the text of the width or height box gives no size the picture can
// take; nothing when it gives one. The text is read as the boxes read it
// (int_text.h: decimal, or hexadecimal after "$" or "0x"). A number too
// long for 32 bits is still a number, too large or negative by its sign.
//   "The largest size is 8192 pixels"
//   "A size cannot be negative"
//   "The width is not a number" / "The height is not a number"
std::optional<std::string> SizeTextProblem(std::string_view text, SizeSide side);

// "The picture would be W x H pixels; the largest is 8192 x 8192", for a
// statement that describes a picture too large to make.
std::string PictureTooLargeText(std::int64_t width, std::int64_t height);

// "The picture is W x H pixels; the largest is 8192 x 8192", for a picture
// that already exists at that size: a file's, or the clipboard's.
std::string PictureIsTooLargeText(std::int64_t width, std::int64_t height);

}  // namespace tessaline
