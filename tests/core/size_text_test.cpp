/*
 * Pins the exact wording of the size messages. SizeTextProblem judges the text typed for one side,
 * while the two too-large functions word a message from a width and height already known as
 * numbers.
 */
#include "core/size_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaline {
namespace {

// Rows sit on both sides of each border: $2000 is 8192 and passes, $2001 is one more and fails.
// Leading spaces are accepted, a trailing one is not. $FFFFFFFF fills 32 bits and reads as -1, but
// 0x100000000 needs a 33rd bit and counts as too large.
TEST(SizeText, SaysWhyABoxHoldsNoSize) {
  const std::string largest = "The largest size is 8192 pixels";
  const std::string negative = "A size cannot be negative";
  const struct {
    std::string text;
    std::string widthProblem;  // empty: a size the picture takes
  } cases[] = {
      {"16", ""},
      {"0", ""},
      {"8192", ""},
      {"  +12", ""},
      {"-0", ""},
      {"$2000", ""},  // 8192 in hexadecimal
      {"0x10", ""},
      {"8193", largest},
      {"$2001", largest},
      {"2147483647", largest},
      {"2147483648", largest},  // beyond 32 bits, still a number
      {"99999999999999999999", largest},
      {"0x100000000", largest},
      {"-1", negative},
      {"-2147483649", negative},
      {"$FFFFFFFF", negative},  // all 32 bits: -1
      {"abc", "The width is not a number"},
      {"", "The width is not a number"},
      {"   ", "The width is not a number"},
      {"12 ", "The width is not a number"},
      {"1.5", "The width is not a number"},
      {"-", "The width is not a number"},
      {"$", "The width is not a number"},
      {"0x1G", "The width is not a number"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> problem = SizeTextProblem(c.text, SizeSide::kWidth);
    // An accepted size gives nullopt, compared here as the table's empty text.
    EXPECT_EQ(problem.value_or(""), c.widthProblem) << '"' << c.text << '"';
  }
  // The not-a-number message names its side; the limit message is the same for both.
  EXPECT_EQ(SizeTextProblem("abc", SizeSide::kHeight), "The height is not a number");
  EXPECT_EQ(SizeTextProblem("9000", SizeSide::kHeight), largest);
}

TEST(SizeText, NamesTheSizeOfAPictureTooLarge) {
  // Both sides are named, width first, though 3 is within the limit.
  EXPECT_EQ(PictureTooLargeText(100000, 3), "The picture would be 100000 x 3 pixels; the largest is 8192 x 8192");
  EXPECT_EQ(PictureTooLargeText(8193, 8193), "The picture would be 8193 x 8193 pixels; the largest is 8192 x 8192");
  // A picture that exists at that size already (a file's, the clipboard's).
  EXPECT_EQ(PictureIsTooLargeText(8193, 1), "The picture is 8193 x 1 pixels; the largest is 8192 x 8192");
}

}  // namespace
}  // namespace tessaline
