/*
 * Tests the portable reader of leading hex digits, and the SSE2 one where TESSALINE_SSE2 is
 * defined, against a plain loop over HexDigitValue. Both tests pass 16-character strings to
 * ExpectAllAgree, which compares count and value. They prove agreement with HexDigitValue, not
 * that it is right.
 */
#include "statements/hex_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tessaline {
namespace {

// The leading digits read one character at a time.
LeadingDigits Reference(const std::string& chars) {
  LeadingDigits r{0, 0};
  // For "1F03E0:64h" the colon ends the loop at count 6, value 0x1F03E0.
  for (; r.count < 16 && HexDigitValue(chars[r.count]) >= 0; ++r.count)
    r.value = (r.value << 4) | static_cast<unsigned>(HexDigitValue(chars[r.count]));
  return r;
}

void ExpectAllAgree(const std::string& chars) {
  // The readers get a bare pointer without a length, so another size must stop here.
  ASSERT_EQ(chars.size(), 16u);
  const LeadingDigits expected = Reference(chars);
  const LeadingDigits portable = ReadLeadingDigits16Portable(chars.data());
  EXPECT_EQ(portable.count, expected.count) << chars;
  EXPECT_EQ(portable.value, expected.value) << chars;
#ifdef TESSALINE_SSE2
  const LeadingDigits vector = ReadLeadingDigits16Sse2(chars.data());
  EXPECT_EQ(vector.count, expected.count) << chars;
  EXPECT_EQ(vector.value, expected.value) << chars;
#endif
}

TEST(ReadLeadingDigits16, Cases) {
  // Literals are split after an escape so that it cannot swallow the next digits; the explicit 16
  // keeps text behind a NUL.
  const std::string cases[] = {
      "0123456789ABCDEF", "0123456789abcdef", "fedcba9876543210", "7FFF7C0003E0001F",
      ":64h ,#0:64h ,#1", "1:64h ,#0:64h ,#", "1F03E0:64h });\r\n", "0123456:64h });x",
      "01234567:64h });", "012345678:64h });",
      "aBcDeF0123456789", std::string("12\x80" "4567890123456", 16), std::string("1\xFF" "34567890123456", 16),
      "12@4567890123456",  // '@' just below 'A'
      "12G4567890123456", "12`4567890123456", "12g4567890123456",  // and just above 'F', 'f'
      "12/4567890123456", "12:4567890123456", std::string("12\0" "4567890123456", 16),
      "0000000000000000", "FFFFFFFFFFFFFFFF",
  };
  for (const auto& c : cases) ExpectAllAgree(c.substr(0, 16));
}

// Every character code at every place behind a run of digits.
TEST(ReadLeadingDigits16, EveryCharacterEndsTheRunOrNot) {
  for (int place = 0; place < 16; ++place) {
    for (int code = 0; code < 256; ++code) {
      // Only the replaced place can end the run: ':' at place 5 gives count 5, value 0x9A8B7.
      std::string chars = "9a8B7c6D5e4F3021";
      chars[place] = static_cast<char>(code);
      ExpectAllAgree(chars);
    }
  }
}

}  // namespace
}  // namespace tessaline
