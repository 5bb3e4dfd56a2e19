#include "statements/dimgrob_reader.h"

#include <cstring>

#include "core/calc_color.h"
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
    const void* hash = std::memchr(p_, '#', static_cast<std::size_t>(end_ - p_));
    if (hash == nullptr) {
      p_ = end_;
      return false;
    }
    p_ = static_cast<const char*>(hash) + 1;
    std::uint64_t v = 0;
    for (int d; p_ != end_ && (d = HexDigitValue(*p_)) >= 0; ++p_)
      v = (v << 4) | static_cast<unsigned>(d);
    value = v;
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

// Writes the Picture's pixels, row by row from the top left, four from each
// literal, until the pixels or the literals run out.
void ReadPixels(std::string_view pixelText, Picture& picture) {
  LiteralCursor literals(pixelText.data(), pixelText.data() + pixelText.size());
  const std::int32_t width = picture.GetWidth();
  const std::int32_t height = picture.GetHeight();
  std::uint64_t value = 0;
  int left = 0;  // pixels still in `value`
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (left == 0) {
        if (!literals.Next(value)) return;
        left = 4;
      }
      picture.SetPixel(x, y, CalcColorToColor(static_cast<CalcColor>(value)));
      value >>= 16;
      --left;
    }
  }
}

}  // namespace

std::string GetNumberField(std::string_view text, std::size_t from, int n) {
  if (from == 0 || from > text.size()) return {};
  const std::string word = GetWord(text.substr(from - 1, kSizeFieldSearch), n, false);
  std::size_t first = 0;
  std::size_t last = word.size();
  while (first < last && !IsDigit(word[first])) ++first;
  while (last > first && !IsDigit(word[last - 1])) --last;
  return word.substr(first, last - first);
}

void ReadDimgrobStatement(std::string_view text, EditorState& editor) {
  // The fields start right after the first comma (position c + 1, where c
  // counts from 1 and is 0 when there is no comma).
  const std::size_t comma = text.find(',');
  const std::size_t from = comma == std::string_view::npos ? 1 : comma + 2;

  // A field without a digit would put a text into the box that the size
  // change cannot read; leaving the box as it is reads the pixels at the
  // size the user already sees.
  const std::string width = GetNumberField(text, from, 1);
  if (!width.empty()) editor.SetWidthText(width);
  const std::string height = GetNumberField(text, from, 2);
  if (!height.empty()) editor.SetHeightText(height);

  ImportingScope importing(editor);
  const std::size_t brace = text.find('{');
  ReadPixels(brace == std::string_view::npos ? text : text.substr(brace + 1),
             editor.GetPicture());
  importing.End();
  editor.TrackBar1Change();
}

}  // namespace tessaline
