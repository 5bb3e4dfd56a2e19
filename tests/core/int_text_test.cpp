/*
 * Checks TextToInt, which reads a signed 32-bit number in decimal or, after $, x or 0x, in
 * hexadecimal, and gives no value for text it cannot read to the end.
 */
#include "core/int_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessaline {
namespace {

TEST(TextToInt, AcceptsWhatTheSizeBoxesAccept) {
  // Blanks may lead but not follow, and a leading zero does not mean octal. Hexadecimal may fill
  // 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 is refused.
  const std::pair<std::string, std::optional<std::int32_t>> cases[] = {
      {"10", 10},
      {"012", 12},
      {" 12", 12},
      {"\t 7", 7},
      {"+5", 5},
      {"-3", -3},
      {"$FF", 255},
      {"$ff", 255},
      {"xA", 10},
      {"X10", 16},
      {"0x1f", 31},
      {"0X1F", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"0", 0},
      // no value
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12 ", std::nullopt},
      {"1x2", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1.5", std::nullopt},
      {"red", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(TextToInt(text), expected) << '"' << text << '"';
}

}  // namespace
}  // namespace tessaline
