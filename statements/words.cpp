/*
 * Scans a text by 1-based positions, where length + 1 means the end, and builds GetWord from
 * alternating steps over blanks and words.
 */
#include "statements/words.h"

namespace tessaline {
namespace {

constexpr char kQuote = '"';

// The character at 1-based `pos`; callers check pos <= size first.
char At(std::string_view text, std::size_t pos) { return text[pos - 1]; }

}  // namespace

std::size_t SkipBlanks(std::string_view text, std::size_t pos, bool crossLines) {
  while (pos <= text.size()) {
    const char c = At(text, pos);
    if (!IsBlank(c)) break;
    if (!crossLines && (c == '\n' || c == '\r')) break;
    ++pos;
  }
  return pos;
}

std::size_t SkipWord(std::string_view text, std::size_t pos) {
  while (pos <= text.size() && !IsBlank(At(text, pos))) ++pos;
  return pos;
}

std::size_t WordEnd(std::string_view text, std::size_t pos, bool quoted) {
  // A quote counts only as the word's first character; in ab"c d" the word ends at the blank after
  // c.
  if (quoted && pos <= text.size() && At(text, pos) == kQuote) {
    ++pos;  // the opening quote
    while (pos <= text.size() && At(text, pos) != kQuote) ++pos;
    // Without a closing quote pos is already length + 1 and must stay there.
    if (pos <= text.size()) ++pos;  // the closing quote
    return pos;
  }
  return SkipWord(text, pos);
}

std::string GetWord(std::string_view text, int n, bool quoted) {
  std::size_t start = SkipBlanks(text, 1, true);
  for (int i = 1; i < n && start <= text.size(); ++i)
    start = SkipBlanks(text, WordEnd(text, start, quoted), true);
  if (start > text.size()) return {};
  // For the second word of a "b c", start is 3 and WordEnd gives 8, so five characters are cut
  // from offset 2, quotes included.
  std::string_view word = text.substr(start - 1, WordEnd(text, start, quoted) - start);
  if (quoted && !word.empty() && word.front() == kQuote) {
    word.remove_prefix(1);
    // A lone quote is empty by now, and an unclosed word keeps its last character.
    if (!word.empty() && word.back() == kQuote) word.remove_suffix(1);
  }
  return std::string(word);
}

}  // namespace tessaline
