// The word helpers, GetNumberField and the size boxes' integer rule.
//
// The first input byte picks a word number and the quoted mode; the second
// a start position; the rest is the text.
// - Every position a helper returns lies between the position it was given
//   and the length + 1, and what it stepped over is what it should skip.
// - GetWord gives the word a plain split of the text gives (runs of
//   non-blanks, or a quote to the next quote or the end, less its quotes,
//   when quoted), and
//   GetNumberField a piece of the 1000 characters it searches that begins
//   and ends with a digit.
// - TextToInt agrees with a plain reading of its rules built on
//   std::from_chars, on the whole text, its head, every word taken and
//   every number field, and reads back every number written in decimal.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/int_text.h"
#include "fuzz/fuzz_support.h"
#include "statements/dimgrob_reader.h"
#include "statements/words.h"

namespace tessaline::fuzz {
namespace {

bool Blank(char c) { return static_cast<unsigned char>(c) <= 32; }
bool LineBreak(char c) { return c == '\n' || c == '\r'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

void CheckPositions(std::string_view text, std::size_t pos) {
  const std::size_t end = text.size() + 1;
  auto at = [&](std::size_t p) { return text[p - 1]; };

  for (const bool crossLines : {true, false}) {
    const std::size_t skipped = SkipBlanks(text, pos, crossLines);
    FUZZ_CHECK(skipped >= pos && skipped <= end);
    for (std::size_t p = pos; p < skipped; ++p) FUZZ_CHECK(Blank(at(p)) && (crossLines || !LineBreak(at(p))));
    if (skipped < end) FUZZ_CHECK(!Blank(at(skipped)) || (!crossLines && LineBreak(at(skipped))));
  }

  const std::size_t wordEnd = SkipWord(text, pos);
  FUZZ_CHECK(wordEnd >= pos && wordEnd <= end);
  for (std::size_t p = pos; p < wordEnd; ++p) FUZZ_CHECK(!Blank(at(p)));
  if (wordEnd < end) FUZZ_CHECK(Blank(at(wordEnd)));

  FUZZ_CHECK(WordEnd(text, pos, false) == wordEnd);
  const std::size_t quotedEnd = WordEnd(text, pos, true);
  FUZZ_CHECK(quotedEnd >= pos && quotedEnd <= end);
  if (pos < end && at(pos) == '"') {
    FUZZ_CHECK(quotedEnd > pos);
    // Inside: no quote but the closing one, which ends the word.
    for (std::size_t p = pos + 1; p + 1 < quotedEnd; ++p) FUZZ_CHECK(at(p) != '"');
    FUZZ_CHECK(quotedEnd == end || at(quotedEnd - 1) == '"');
  } else {
    FUZZ_CHECK(quotedEnd == wordEnd);
  }
}

// The words of the text read plainly: runs of non-blanks, or with `quoted`
// a run from a quote to the next quote (blanks and line ends included) or
// to the end, without its quotes.
std::vector<std::string_view> PlainWords(std::string_view text, bool quoted) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && Blank(text[i])) ++i;
    if (i == text.size()) return words;
    if (quoted && text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) {
        words.push_back(text.substr(i + 1));
        return words;
      }
      words.push_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t j = i;
      while (j < text.size() && !Blank(text[j])) ++j;
      words.push_back(text.substr(i, j - i));
      i = j;
    }
  }
}

// The rules of int_text.h read one by one.
std::optional<std::int32_t> PlainTextToInt(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
    base = 16;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // from_chars takes no sign here: the text must be digits alone.
  if (text.front() == '-' || text.front() == '+') return std::nullopt;
  std::uint64_t value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || rest != text.data() + text.size()) return std::nullopt;
  if (base == 16) {
    if (value > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(negative ? 0 - value : value));
  }
  if (value > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
}

void CheckWords(std::string_view text, int n) {
  for (const bool quoted : {false, true}) {
    const std::string word = GetWord(text, n, quoted);
    const std::vector<std::string_view> plain = PlainWords(text, quoted);
    const std::size_t index = n <= 1 ? 0 : static_cast<std::size_t>(n - 1);
    FUZZ_CHECK(word == (index < plain.size() ? plain[index] : std::string_view()));
    FUZZ_CHECK(text.find(word) != std::string_view::npos);
    // A word of a statement may be a size: read as the size boxes read it.
    FUZZ_CHECK(TextToInt(word) == PlainTextToInt(word));
    if (!quoted) {
      for (const char c : word) FUZZ_CHECK(!Blank(c));
      // Past the last word there is nothing.
      if (word.empty()) FUZZ_CHECK(GetWord(text, n + 1, false).empty());
    }
  }
}

void CheckNumberField(std::string_view text, std::size_t from, int n) {
  const std::string field = GetNumberField(text, from, n);
  if (field.empty()) return;
  FUZZ_CHECK(Digit(field.front()) && Digit(field.back()));
  FUZZ_CHECK(from >= 1 && from <= text.size());
  FUZZ_CHECK(text.substr(from - 1, 1000).find(field) != std::string_view::npos);
  // The statement reader takes the field as its width or height.
  FUZZ_CHECK(TextToInt(field) == PlainTextToInt(field));
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::fuzz;
  InputBytes in(data, size);
  const int n = static_cast<int>(in.Byte() % 40) - 3;  // a few of 0 and below too
  const std::size_t posPick = in.Byte();
  const std::string_view text = in.RestAsText();

  // Positions: the picked one, past the end, and the first and last few.
  const std::size_t end = text.size() + 1;
  CheckPositions(text, 1 + posPick % end);
  CheckPositions(text, end);
  for (std::size_t p = 1; p <= end && p <= 8; ++p) CheckPositions(text, p);
  for (std::size_t p = end > 8 ? end - 8 : 1; p <= end; ++p) CheckPositions(text, p);

  CheckWords(text, n);
  CheckNumberField(text, posPick % (end + 1), n);  // 0 and past the end included
  CheckNumberField(text, 1, n);

  FUZZ_CHECK(TextToInt(text) == PlainTextToInt(text));
  const std::string_view head = text.substr(0, 16);
  FUZZ_CHECK(TextToInt(head) == PlainTextToInt(head));
  std::int32_t v = 0;
  for (std::size_t i = 0; i < 4 && i < text.size(); ++i) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 8 | static_cast<unsigned char>(text[i]));
  FUZZ_CHECK(TextToInt(std::to_string(v)) == v);
  if (v >= 0) FUZZ_CHECK(TextToInt(" +" + std::to_string(v)) == v);
  return 0;
}
