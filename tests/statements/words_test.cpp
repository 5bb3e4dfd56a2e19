#include "statements/words.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "statements/dimgrob_reader.h"

namespace tessaline {
namespace {

// What follows the first comma of a written statement.
constexpr std::string_view kAfterComma = " 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });";

TEST(GetWord, Cases) {
  struct Case {
    std::string_view text;
    int n;
    bool quoted;
    std::string expected;
  };
  const Case cases[] = {
      {kAfterComma, 1, false, "2,"},
      {kAfterComma, 2, false, "3,"},
      {kAfterComma, 3, false, "{#80017C007FFF0000:64h"},
      {kAfterComma, 5, false, "});"},
      {kAfterComma, 6, false, ""},  // past the last word
      {"a\tb\r\nc  \x01 d", 2, false, "b"},
      {"a\tb\r\nc  \x01 d", 3, false, "c"},
      {"a\tb\r\nc  \x01 d", 4, false, "d"},  // a run of blanks is one separator
      {"   lead", 1, false, "lead"},
      {"", 1, false, ""},
      {"", 3, true, ""},
      {"one two", 0, false, "one"},
      {"one two", -5, false, "one"},
      {"one two", INT_MAX, false, ""},
      {"\x80\xFF\xA0 x", 1, false, "\x80\xFF\xA0"},  // codes 128-255 are word characters
      // Quoted words keep their blanks and lose their quotes.
      {"say \"hello  world\" end", 2, true, "hello  world"},
      {"say \"hello  world\" end", 3, true, "end"},
      {"say \"hello  world\" end", 2, false, "\"hello"},
      {"say \"hello  world\" end", 3, false, "world\""},
      {"a \"b c", 2, true, "b c"},  // no closing quote: the rest of the text
      {"a \"\" b", 2, true, ""},    // two quotes alone
      {"a \"\" b", 3, true, "b"},
      {"\"ab\"cd", 1, true, "ab"},  // the word ends right after the closing quote
      {"\"ab\"cd", 2, true, "cd"},
      {"\"ab\"cd", 1, false, "\"ab\"cd"},
      {"x\"y z\"", 1, true, "x\"y"},  // a quote inside a word opens nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" word " << c.n << (c.quoted ? " quoted" : ""));
    EXPECT_EQ(GetWord(c.text, c.n, c.quoted), c.expected);
  }
}

TEST(WordPositions, Cases) {
  enum Fn { kSkipBlanksCross, kSkipBlanksLine, kSkipWord, kWordEnd, kWordEndQuoted };
  struct Case {
    Fn fn;
    std::string_view text;
    std::size_t pos;
    std::size_t expected;
  };
  const Case cases[] = {
      {kSkipBlanksLine, "ab \r\ncd", 3, 4},  // stops at the CR
      {kSkipBlanksLine, "ab \n cd", 3, 4},   // and at a lone LF
      {kSkipBlanksCross, "ab \r\ncd", 3, 6},
      {kSkipBlanksLine, "\t\x0B\x0C x", 1, 5},  // tabs and other controls are skipped
      {kSkipBlanksCross, "   ", 1, 4},
      {kSkipBlanksCross, "ab", 3, 3},  // past the end stays there
      {kSkipBlanksLine, "", 1, 1},
      {kSkipWord, "ab cd", 1, 3},
      {kSkipWord, "ab cd", 3, 3},  // already on a blank
      {kSkipWord, "abc", 2, 4},
      {kSkipWord, "abc", 4, 4},
      {kSkipWord, "a\x80" "b c", 1, 4},
      {kWordEnd, "\"a b\" c", 1, 3},  // unquoted: the quote is an ordinary character
      {kWordEndQuoted, "\"a b\" c", 1, 6},
      {kWordEndQuoted, "\"abc", 1, 5},  // no closing quote
      {kWordEndQuoted, "x \"", 3, 4},
      {kWordEndQuoted, "ab cd", 1, 3},
      {kWordEndQuoted, "ab", 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    std::size_t got = 0;
    switch (c.fn) {
      case kSkipBlanksCross: got = SkipBlanks(c.text, c.pos, true); break;
      case kSkipBlanksLine: got = SkipBlanks(c.text, c.pos, false); break;
      case kSkipWord: got = SkipWord(c.text, c.pos); break;
      case kWordEnd: got = WordEnd(c.text, c.pos, false); break;
      case kWordEndQuoted: got = WordEnd(c.text, c.pos, true); break;
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST(GetNumberField, TrimsTheWordToItsDigits) {
  struct Case {
    std::string text;
    std::size_t from;
    int n;
    std::string expected;
  };
  const Case cases[] = {
      {"DIMGROB_P(G?, 2, 3, {#0:64h });", 14, 1, "2"},
      {"DIMGROB_P(G?, 2, 3, {#0:64h });", 14, 2, "3"},
      {"DIMGROB_P(G?, 2, 3, {#0:64h });", 14, 3, "0:64"},
      {"DIMGROB_P(G1,2,3,{#0:64h });", 14, 1, "2"},  // a comma ends a field too
      {"DIMGROB_P(G1,2,3,{#0:64h });", 14, 2, "3"},
      {",,12,,,7", 1, 2, "7"},
      {" (12), [x7y] ", 1, 1, "12"},
      {" (12), [x7y] ", 1, 2, "7"},
      {" 1x2 ", 1, 1, "1x2"},  // non-digits between the first and last digit stay
      {" abc ", 1, 1, ""},     // no digit at all
      {" 5", 1, 2, ""},        // no such word
      {"12", 3, 1, ""},        // from past the end
      {"12", 2, 1, "2"},
      {std::string(999, ' ') + "5", 1, 1, "5"},  // the 1000th character is searched
      {std::string(1000, ' ') + "5", 1, 1, ""},  // the 1001st is not
      {"x" + std::string(999, ' ') + "5", 2, 1, "5"},  // counted from `from`
      {"x" + std::string(1000, ' ') + "5", 2, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(GetNumberField(c.text, c.from, c.n), c.expected);
  }
}

}  // namespace
}  // namespace tessaline
