/*
 * Palette text is read by recognising its format from the first line and handing a fresh line
 * reader to that format's parser; writing goes the other way, from sixteen colours to text. The
 * parsers draw trimmed lines from the shared reader, whose line number goes into the error
 * messages. A broken rule is reported by throwing, so a caller gets the whole palette or none of
 * it.
 */
#include "core/palette_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/failure.h"

namespace tessaline {
namespace {

constexpr std::string_view kGimpHeader = "GIMP Palette";
constexpr std::string_view kJascHeader = "JASC-PAL";
constexpr std::string_view kJascVersion = "0100";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The text's lines one at a time, numbered from 1, without their line
// ends and trimmed of spaces and tabs. A final LF ends the last line; it
// does not start an empty one.
class Lines {
 public:
  // The mark is dropped here, before the first line is compared with a header, since it would make
  // that comparison fail.
  explicit Lines(std::string_view text) : rest_(text) {
    if (rest_.starts_with(kUtf8Mark)) rest_.remove_prefix(kUtf8Mark.size());
  }

  bool Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const std::size_t end = rest_.find('\n');
    // When no LF is left, `end` is npos and substr takes all the remaining text, so a last line
    // without a line end is still read.
    line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    // The CR has to go before trimming: Trim stops at a CR, so blanks in front of it would
    // otherwise stay on the line.
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trim(line);
    ++number_;
    return true;
  }

  // The number of the line Next gave last (0 before the first).
  std::size_t Number() const { return number_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

// Never returns, so the callers can use the value they have just tested without another branch.
[[noreturn]] void LineError(std::size_t line, std::string_view what) {
  throw Failure("line " + std::to_string(line) + ": " + std::string(what));
}

constexpr std::string_view kExpectedRgb = "expected three numbers from 0 to 255";

// Splits off the first word (a stretch without spaces or tabs).
std::string_view NextWord(std::string_view& s) {
  // Leading blanks go first, so an empty word means that nothing but blanks was left.
  s = Trim(s);
  std::size_t end = 0;
  while (end < s.size() && !IsBlank(s[end])) ++end;
  const std::string_view word = s.substr(0, end);
  s.remove_prefix(end);
  return word;
}

// A decimal number from 0 to `max`, digits only.
std::optional<unsigned> ParseNumber(std::string_view word, unsigned max) {
  if (word.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Testing after each digit keeps `value` small however long the word is, so the multiplication
    // cannot overflow. Leading zeros are accepted: "007" is 7.
    if (value > max) return std::nullopt;
  }
  return value;
}

// "R G B" at the start of `line`; what follows is left in `line`.
std::optional<ColorValue> ParseRgb(std::string_view& line) {
  // Channels are separated by blanks alone: "255 0 16 red" gives the three numbers and leaves "
  // red", while "255,0,16" is one word and fails. On failure `line` has already lost the words
  // tried, so callers pass a copy or give up.
  unsigned channel[3];
  for (unsigned& c : channel) {
    const std::optional<unsigned> value = ParseNumber(NextWord(line), 255);
    if (!value) return std::nullopt;
    c = *value;
  }
  return RgbToColor(static_cast<std::uint8_t>(channel[0]), static_cast<std::uint8_t>(channel[1]),
                    static_cast<std::uint8_t>(channel[2]));
}

void Append(std::vector<ColorValue>& colors, ColorValue color, std::size_t line) {
  // Tested before adding, so a palette of exactly kMaxPaletteColors colours is accepted and the
  // error names the line of the first colour beyond them.
  if (colors.size() == kMaxPaletteColors) {
    LineError(line, "more than " + std::to_string(kMaxPaletteColors) + " colours");
  }
  colors.push_back(color);
}

std::vector<ColorValue> ReadGimp(Lines& lines) {
  std::string_view line;
  lines.Next(line);  // the header, already recognised
  std::vector<ColorValue> colors;
  while (lines.Next(line)) {
    if (line.empty() || line.starts_with('#')) continue;
    // Once a colour has been read, a "Name:" or "Columns:" line is no longer skipped and fails as
    // a colour line.
    if (colors.empty() && (line.starts_with("Name:") || line.starts_with("Columns:"))) continue;
    std::string_view rest = line;
    const std::optional<ColorValue> color = ParseRgb(rest);
    if (!color) LineError(lines.Number(), kExpectedRgb);
    Append(colors, *color, lines.Number());  // a name may follow the numbers
  }
  return colors;
}

std::vector<ColorValue> ReadJasc(Lines& lines) {
  std::string_view line;
  lines.Next(line);  // the header, already recognised
  if (!lines.Next(line) || line != kJascVersion) LineError(2, "expected the version 0100");
  std::optional<unsigned> count;
  // The whole line must be the number: "16 colours" contains a blank, which ParseNumber refuses. A
  // missing line leaves `count` empty and gives the same error.
  if (lines.Next(line)) count = ParseNumber(line, kMaxPaletteColors);
  if (!count || *count == 0) {
    LineError(3, "expected the colour count, a number from 1 to " + std::to_string(kMaxPaletteColors));
  }
  std::vector<ColorValue> colors;
  // ParseNumber has already held the count to kMaxPaletteColors, which bounds this allocation and
  // lets the loop below add colours without Append's check.
  colors.reserve(*count);
  while (colors.size() < *count) {
    if (!lines.Next(line)) {
      LineError(lines.Number() + 1, "expected " + std::to_string(*count) + " colours as line 3 says, found " +
                                        std::to_string(colors.size()));
    }
    std::string_view rest = line;
    const std::optional<ColorValue> color = ParseRgb(rest);
    // Unlike the GIMP reader, text after the three numbers is an error here.
    if (!color || !Trim(rest).empty()) LineError(lines.Number(), kExpectedRgb);
    colors.push_back(*color);
  }
  while (lines.Next(line)) {
    if (!line.empty()) {
      LineError(lines.Number(), "more colours than the " + std::to_string(*count) + " line 3 says");
    }
  }
  return colors;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<ColorValue> ReadHexList(Lines& lines) {
  std::vector<ColorValue> colors;
  std::string_view line;
  while (lines.Next(line)) {
    if (line.empty()) LineError(lines.Number(), "expected a colour as #RRGGBB, found a blank line");
    // The length is settled before the digits are indexed, so positions 1 to 6 exist in the loop
    // below.
    if (line.size() != 7 || line[0] != '#') LineError(lines.Number(), "expected a colour as #RRGGBB");
    std::uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
      // Channel i has its digits at 1 + 2i and 2 + 2i: green, i = 1, is at positions 3 and 4 of
      // "#RRGGBB".
      const int high = HexDigit(line[1 + 2 * i]);
      const int low = HexDigit(line[2 + 2 * i]);
      if (high < 0 || low < 0) LineError(lines.Number(), "expected a colour as #RRGGBB");
      channel[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    Append(colors, RgbToColor(channel[0], channel[1], channel[2]), lines.Number());
  }
  return colors;
}

// Right-aligns a number in three columns, 7 becoming "  7". The value must have at most three
// digits, or the unsigned subtraction wraps round to a huge length.
std::string Decimal3(unsigned value) {
  std::string text = std::to_string(value);
  return std::string(3 - text.size(), ' ') + text;
}

// Takes values up to 255; a larger one would index past the sixteen digits.
std::string Hex2(unsigned value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[value >> 4], kDigits[value & 0xF]};
}

}  // namespace

PaletteFormat PaletteFormatForFileName(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  const std::size_t slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "my.pal/colours" has no extension and gets
  // the list format.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return PaletteFormat::kHexList;
  }
  std::string extension(fileName.substr(dot + 1));
  // Only A to Z are folded, by hand, so the result does not depend on the locale.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (extension == "gpl") return PaletteFormat::kGimp;
  if (extension == "pal") return PaletteFormat::kJasc;
  return PaletteFormat::kHexList;
}

PaletteFormat PaletteFormatOfText(std::string_view text) {
  // A reader of its own is used, so the one in ReadPalette still starts at the header, which the
  // GIMP and JASC-PAL parsers then step over themselves.
  Lines lines(text);
  std::string_view first;
  if (!lines.Next(first)) return PaletteFormat::kHexList;
  if (first == kGimpHeader) return PaletteFormat::kGimp;
  if (first == kJascHeader) return PaletteFormat::kJasc;
  return PaletteFormat::kHexList;
}

std::vector<ColorValue> ReadPalette(std::string_view text) {
  // The size is checked before any line is parsed, which bounds the work for all formats.
  if (text.size() > kMaxPaletteFileBytes) throw Failure("The palette file is larger than 1 MiB");
  Lines lines(text);
  std::vector<ColorValue> colors;
  switch (PaletteFormatOfText(text)) {
    case PaletteFormat::kGimp:
      colors = ReadGimp(lines);
      break;
    case PaletteFormat::kJasc:
      colors = ReadJasc(lines);
      break;
    case PaletteFormat::kHexList:
      colors = ReadHexList(lines);
      break;
  }
  // This is where an empty text ends up: it counts as a list, and ReadHexList returns no colours
  // for it without an error.
  if (colors.empty()) throw Failure("The palette file holds no colours");
  return colors;
}

std::string WritePalette(PaletteFormat format, std::span<const ColorValue, kSwatchColorCount> colors) {
  std::string text;
  switch (format) {
    case PaletteFormat::kGimp:
      text = "GIMP Palette\nName: Tessaline swatches\nColumns: " + std::to_string(kSwatchColorCount) + "\n#\n";
      for (std::size_t i = 0; i < colors.size(); ++i) {
        const ColorValue c = colors[i];
        // The tab sets the name apart from the numbers; ReadGimp stops after the third number and
        // ignores it.
        text += Decimal3(RedOf(c)) + ' ' + Decimal3(GreenOf(c)) + ' ' + Decimal3(BlueOf(c)) + "\tswatch " +
                std::to_string(i + 1) + '\n';
      }
      break;
    case PaletteFormat::kJasc:
      text = "JASC-PAL\r\n0100\r\n" + std::to_string(kSwatchColorCount) + "\r\n";
      for (const ColorValue c : colors) {
        text += std::to_string(RedOf(c)) + ' ' + std::to_string(GreenOf(c)) + ' ' + std::to_string(BlueOf(c)) +
                "\r\n";
      }
      break;
    case PaletteFormat::kHexList:
      for (const ColorValue c : colors) text += '#' + Hex2(RedOf(c)) + Hex2(GreenOf(c)) + Hex2(BlueOf(c)) + '\n';
      break;
  }
  return text;
}

std::size_t PutPaletteInSwatches(std::span<const ColorValue> colors,
                                 std::span<ColorValue, kSwatchColorCount> swatches) {
  // From 20 colours 15 are used; from 3, swatches 0 to 2 change and the others stay. Index 15, the
  // transparent swatch, is never reached.
  const std::size_t used = std::min(colors.size(), kPaintingSwatchCount);
  std::copy_n(colors.begin(), used, swatches.begin());
  return used;
}

}  // namespace tessaline
