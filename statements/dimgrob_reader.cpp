#include "statements/dimgrob_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "core/calc_color.h"
#include "core/failure.h"
#include "core/int_text.h"
#include "core/size_text.h"
#include "statements/hex_digits.h"
#include "statements/importing_scope.h"
#include "statements/words.h"

namespace tessaline {
namespace {

constexpr std::size_t kSizeFieldSearch = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks the pixel literals of a text, one "#" after another. Each literal's
// value is its hexadecimal digits, the last 16 of them when there are more;
// a "#" without digits is 0.
class LiteralCursor {
 public:
  LiteralCursor(const char* begin, const char* end) : p_(begin), end_(end) {}

  // The next literal's value, or false when no "#" is left.
  bool Next(std::uint64_t& value) {
    const char* hash = FindHash();
    if (hash == nullptr) {
      p_ = end_;
      return false;
    }
    p_ = hash + 1;
    value = end_ - p_ >= 16 ? ReadDigitsFast() : ReadDigits();
    return true;
  }

 private:
  // Between two literals stand a few characters (":64h ," and perhaps a
  // line break and an indent), so one look at the next eight comes before
  // the library search.
  const char* FindHash() const {
    if (end_ - p_ >= 8) {
      const std::uint64_t x = Load8(p_) ^ (kEachByte * '#');  // a zero byte where '#' is
      const std::uint64_t zero = (x - kEachByte) & ~x & (kEachByte * 128);
      if (zero != 0) return p_ + std::countr_zero(zero) / 8;
    }
    return static_cast<const char*>(std::memchr(p_, '#', static_cast<std::size_t>(end_ - p_)));
  }

  std::uint64_t ReadDigits() {
    std::uint64_t v = 0;
    for (int d; p_ != end_ && (d = HexDigitValue(*p_)) >= 0; ++p_) v = (v << 4) | static_cast<unsigned>(d);
    return v;
  }

  // With at least 16 characters left.
  std::uint64_t ReadDigitsFast() {
    const LeadingDigits digits = ReadLeadingDigits16(p_);
    // More than 16 digits: rare enough for the slow walk.
    if (digits.count == 16 && p_ + 16 != end_ && HexDigitValue(p_[16]) >= 0) return ReadDigits();
    p_ += digits.count;
    return digits.value;
  }

  const char* p_;
  const char* end_;
};

// Every calculator colour's ColorValue, worked out once: one load per pixel
// instead of widening three channels.
const ColorValue* CalcColorTable() {
  static const std::vector<ColorValue> table = [] {
    std::vector<ColorValue> colors(std::size_t{1} << 16);
    for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = CalcColorToColor(static_cast<CalcColor>(i));
    return colors;
  }();
  return table.data();
}

// The table with every transparent calculator colour (bit 15 set) giving
// `transparent` instead of the TransparentMarker.
std::vector<ColorValue> CalcColorTableWith(ColorValue transparent) {
  std::vector<ColorValue> colors(CalcColorTable(), CalcColorTable() + (std::size_t{1} << 16));
  std::fill(colors.begin() + kCalcTransparentBit, colors.end(), transparent);
  return colors;
}

// Writes the Picture's pixels, row by row from the top left, four from each
// literal, until the pixels or the literals run out. Literals run on across
// row ends; transparent pixels take `transparent`. Returns how many pixels
// were written.
std::size_t ReadPixels(std::string_view pixelText, Picture& picture, ColorValue transparent) {
  const std::int32_t width = picture.GetWidth();
  const std::int32_t height = picture.GetHeight();
  if (width <= 0 || height <= 0) return 0;
  std::vector<ColorValue> ownTable;
  if (transparent != TransparentMarker) ownTable = CalcColorTableWith(transparent);
  const ColorValue* const colors = ownTable.empty() ? CalcColorTable() : ownTable.data();
  LiteralCursor literals(pixelText.data(), pixelText.data() + pixelText.size());
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint64_t value = 0;
  while (y < height && literals.Next(value)) {
    if (width - x >= 4) {  // the whole literal in this row
      picture.SetPixel(x, y, colors[value & 0xFFFF]);
      picture.SetPixel(x + 1, y, colors[(value >> 16) & 0xFFFF]);
      picture.SetPixel(x + 2, y, colors[(value >> 32) & 0xFFFF]);
      picture.SetPixel(x + 3, y, colors[value >> 48]);
      x += 4;
      if (x == width) {
        x = 0;
        ++y;
      }
      continue;
    }
    for (int i = 0; i < 4 && y < height; ++i, value >>= 16) {
      picture.SetPixel(x, y, colors[value & 0xFFFF]);
      if (++x == width) {
        x = 0;
        ++y;
      }
    }
  }
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

}  // namespace

std::string GetNumberField(std::string_view text, std::size_t from, int n) {
  if (from == 0 || from > text.size()) return {};
  // A comma ends a field as a blank does, so "(G1,2,3,{" holds 2 and 3.
  std::string window(text.substr(from - 1, kSizeFieldSearch));
  std::replace(window.begin(), window.end(), ',', ' ');
  const std::string word = GetWord(window, n, false);
  std::size_t first = 0;
  std::size_t last = word.size();
  while (first < last && !IsDigit(word[first])) ++first;
  while (last > first && !IsDigit(word[last - 1])) --last;
  return word.substr(first, last - first);
}

ReadReport ReadDimgrobStatement(std::string_view text, EditorState& editor) {
  // The fields start right after the first comma (position c + 1, where c
  // counts from 1 and is 0 when there is no comma).
  const std::size_t comma = text.find(',');
  const std::size_t from = comma == std::string_view::npos ? 1 : comma + 2;
  const std::string width = GetNumberField(text, from, 1);
  const std::string height = GetNumberField(text, from, 2);
  const std::size_t brace = text.find('{');
  const std::string_view pixelText = brace == std::string_view::npos ? text : text.substr(brace + 1);

  // Everything is checked before the first box changes, so a text that
  // cannot be read leaves the editor as it was.
  const std::optional<std::int32_t> w = TextToInt(width);
  const std::optional<std::int32_t> h = TextToInt(height);
  const bool sized = w && h;
  const bool noPixels = sized && (*w == 0 || *h == 0);
  // Without a single literal the text is no statement, unless it is one of
  // a picture without pixels, "DIMGROB_P(G?, 0, 0, {});".
  if (pixelText.find('#') == std::string_view::npos && !noPixels) {
    return {false, 0, std::string(kNoStatementText)};
  }
  if (!sized) return {false, 0, "The statement's width and height are not numbers"};
  try {
    Picture::CheckSize(*w, *h);
  } catch (const PictureTooLarge& tooLarge) {
    return {false, 0, PictureTooLargeText(tooLarge.width, tooLarge.height)};
  } catch (const Failure& refused) {
    return {false, 0, refused.what()};
  }

  editor.SetWidthText(width);
  editor.SetHeightText(height);
  Picture& picture = editor.GetPicture();
  // The size change swallows its failures; one that could not make the grid
  // leaves the Picture at another size, into which nothing is read.
  if (picture.GetWidth() != *w || picture.GetHeight() != *h) return {false, 0, OutOfResources().what()};

  ImportingScope importing(editor);
  const std::size_t read = ReadPixels(pixelText, picture, editor.TransparentColor());
  importing.End();
  editor.TrackBar1Change();

  ReadReport report{true, read, {}};
  const std::size_t count = editor.GetPicture().Pixels().size();
  if (read < count) {
    report.problem = "The statement ends after " + std::to_string(read) + " of its " + std::to_string(count) + " pixels";
  }
  return report;
}

}  // namespace tessaline
