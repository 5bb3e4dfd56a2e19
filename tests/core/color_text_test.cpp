/*
 * Checks that a typed colour becomes a ColorValue or a message, and that a ColorValue is written
 * back as text. Six hexadecimal digits name red, green and blue in that order, while four name a
 * 15-bit pixel with five bits per channel. A reading holds either a colour with an empty problem
 * or no colour with a problem to show.
 */
#include "core/color_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaline {
namespace {

TEST(ColorText, ReadsBothForms) {
  struct Case {
    const char* text;
    ColorValue color;
  };
  // A ColorValue keeps red in its low byte, so #7C00, whose five red bits are full, is 0x0000FF.
  // Five bits are spread over 0 to 255: #28C2 holds red 10, green 6 and blue 2, which become 0x52,
  // 0x31 and 0x10.
  const Case cases[] = {
      {"#FF8000", RgbToColor(0xFF, 0x80, 0x00)},
      {"#ff8000", RgbToColor(0xFF, 0x80, 0x00)},
      {"  123456 ", RgbToColor(0x12, 0x34, 0x56)},
      {"#000000", kBlack},
      // The calculator's pixel, as the colour it shows.
      {"#7C00", 0x0000FFu},
      {"#7fff", kWhite},
      {"#0000", kBlack},
      {"#56B5", 0xADADADu},
      {"28C2", 0x103152u},
  };
  for (const Case& c : cases) {
    const ColorTextReading reading = ReadColorText(c.text);
    // An assertion, since the next line reads the colour and must not run without one.
    ASSERT_TRUE(reading.color.has_value()) << c.text << ": " << reading.problem;
    EXPECT_EQ(*reading.color, c.color) << c.text;
    EXPECT_TRUE(reading.problem.empty());
  }
}

TEST(ColorText, SaysWhatIsWrong) {
  struct Case {
    std::string text;
    std::string problem;
  };
  // The transparent-pixel messages write the digits in upper case, so #ffff is reported as #FFFF,
  // while other bad text is quoted as typed.
  const Case cases[] = {
      {"", "Type a colour as #RRGGBB, or as the calculator's #XXXX."},
      {"   ", "Type a colour as #RRGGBB, or as the calculator's #XXXX."},
      {"#12345", "\"#12345\" is no colour: type # and six hexadecimal digits (#RRGGBB), or # and the calculator's "
                 "four (#XXXX, from #0000 to #7FFF)."},
      {"#GG0000", "\"#GG0000\" is no colour: type # and six hexadecimal digits (#RRGGBB), or # and the calculator's "
                  "four (#XXXX, from #0000 to #7FFF)."},
      {"red", "\"red\" is no colour: type # and six hexadecimal digits (#RRGGBB), or # and the calculator's four "
              "(#XXXX, from #0000 to #7FFF)."},
      {"##1234", "\"##1234\" is no colour: type # and six hexadecimal digits (#RRGGBB), or # and the calculator's "
                 "four (#XXXX, from #0000 to #7FFF)."},
      {"#-123", "\"#-123\" is no colour: type # and six hexadecimal digits (#RRGGBB), or # and the calculator's "
                "four (#XXXX, from #0000 to #7FFF)."},
      {"#8001", "#8001 is the calculator's transparent pixel, not a colour: its colours run from #0000 to #7FFF."},
      {"#ffff", "#FFFF is the calculator's transparent pixel, not a colour: its colours run from #0000 to #7FFF."},
      // A long paste is cut short in the message.
      {std::string(5000, 'A'), "\"" + std::string(24, 'A') + "...\" is no colour: type # and six hexadecimal "
                               "digits (#RRGGBB), or # and the calculator's four (#XXXX, from #0000 to #7FFF)."},
  };
  for (const Case& c : cases) {
    const ColorTextReading reading = ReadColorText(c.text);
    EXPECT_FALSE(reading.color.has_value()) << c.text;
    EXPECT_EQ(reading.problem, c.problem);
  }
}

TEST(ColorText, WritesBothForms) {
  EXPECT_EQ(ColorHexText(RgbToColor(0xAB, 0x0C, 0x01)), "#AB0C01");
  EXPECT_EQ(ColorHexText(0xFF123456), "#563412");  // the top byte is no channel
  EXPECT_EQ(CalcColorHexText(0x7C00), "#7C00");
  // Leading zeros are kept, as the number of digits tells the two forms apart.
  EXPECT_EQ(CalcColorHexText(0x001F), "#001F");
  // What is written reads back.
  EXPECT_EQ(ReadColorText(ColorHexText(0x563412)).color, ColorValue{0x563412});
}

}  // namespace
}  // namespace tessaline
