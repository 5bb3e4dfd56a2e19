#include "statements/dimgrob_writer.h"

#include <cstring>

#include "core/calc_color.h"
#include "statements/hex.h"

namespace tessaline {
namespace {

// "#" + at most 16 digits + ":64h ,".
constexpr std::size_t kMaxLiteral = 23;
// Literals are written with whole 16- and 8-byte stores that may run past
// their end; this much room stays free behind the text.
constexpr std::size_t kSlack = 32;

std::uint64_t PackFour(const ColorValue* pixel, ColorValue transparentColor) {
  return std::uint64_t{ColorToCalcColor(pixel[0], transparentColor)} |
         (std::uint64_t{ColorToCalcColor(pixel[1], transparentColor)} << 16) |
         (std::uint64_t{ColorToCalcColor(pixel[2], transparentColor)} << 32) |
         (std::uint64_t{ColorToCalcColor(pixel[3], transparentColor)} << 48);
}

// Writes "#<hex>:64h ," at p and returns the position after it.
char* WriteLiteral(char* p, std::uint64_t value) {
  *p++ = '#';
  p += FormatHex64(value, p);
  std::memcpy(p, ":64h ,\0\0", 8);
  return p + 6;
}

}  // namespace

StatementLines WriteDimgrobStatement(std::string_view widthText, std::string_view heightText,
                                     const Picture& picture, ColorValue transparentColor, std::string_view graphic) {
  const std::string headText = "DIMGROB_P(" + std::string(graphic) + ", ";
  const std::string_view head = headText;
  const std::size_t pixelCount = picture.Pixels().size();
  const std::size_t literalCount = (pixelCount + 3) / 4;
  // Every full line but the first holds at least twelve literals (three
  // blanks and eleven of the longest make only 256 characters).
  const std::size_t maxLines = literalCount / 12 + 2;
  const std::size_t headerSize = head.size() + widthText.size() + 2 + heightText.size() + 3;
  const std::size_t capacity = headerSize + literalCount * kMaxLiteral + maxLines * 3 + 3 + kSlack;

  StatementLines lines;
  char* const text = lines.Allocate(capacity, maxLines);
  char* p = text;
  auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  put(head);
  put(widthText);
  put(", ");
  put(heightText);
  put(", {");

  char* lineStart = text;
  // The grid is stored row by row from the top left, which is exactly the
  // statement's pixel order, so the rows can be walked as one run.
  const ColorValue* pixel = picture.Pixels().data();
  const ColorValue* const end = pixel + pixelCount;
  for (; end - pixel >= 4; pixel += 4) {
    p = WriteLiteral(p, PackFour(pixel, transparentColor));
    if (static_cast<std::size_t>(p - lineStart) > kDimgrobLineBreakAfter) {
      lines.EndLineAt(static_cast<std::size_t>(p - text));
      lineStart = p;
      put("   ");
    }
  }
  if (pixel != end) {  // one to three pixels left: the last literal, no break test
    std::uint64_t value = 0;
    for (int shift = 0; pixel != end; ++pixel, shift += 16)
      value |= std::uint64_t{ColorToCalcColor(*pixel, transparentColor)} << shift;
    p = WriteLiteral(p, value);
  }

  // A line of the three blanks alone is not written: the closing goes on
  // the line before it.
  if (p - lineStart == 3 && !lines.empty()) {
    p = lineStart;
    lines.ReopenLastLine();
  }
  if (p[-1] == ',') --p;  // the last literal's comma gives way to the closing
  put("});");
  lines.EndLineAt(static_cast<std::size_t>(p - text));
  lines.SetLength(static_cast<std::size_t>(p - text));
  return lines;
}

void WriteDimgrobStatementTo(std::string_view widthText, std::string_view heightText, const Picture& picture,
                             ColorValue transparentColor, std::string_view lineBreak,
                             const std::function<void(std::string_view)>& sink, std::size_t chunk,
                             std::string_view graphic) {
  std::string out;
  out.reserve(chunk + 4 * kDimgrobLineBreakAfter);
  out.append("DIMGROB_P(").append(graphic).append(", ").append(widthText).append(", ").append(heightText).append(", {");
  std::size_t lineStart = 0;
  // Where the last line break stands. Everything before the character in
  // front of it may go out; that character (the comma of the line's last
  // literal) and what follows stay, for the closing may still remove them.
  std::size_t lastBreak = std::string::npos;
  char literal[kMaxLiteral + kSlack];
  auto flush = [&] {
    if (lastBreak == std::string::npos || lastBreak == 0) return;
    const std::size_t keep = lastBreak - 1;
    sink(std::string_view(out).substr(0, keep));
    out.erase(0, keep);
    lineStart -= keep;
    lastBreak -= keep;
  };

  const ColorValue* pixel = picture.Pixels().data();
  const ColorValue* const end = pixel + picture.Pixels().size();
  for (; end - pixel >= 4; pixel += 4) {
    out.append(literal, static_cast<std::size_t>(WriteLiteral(literal, PackFour(pixel, transparentColor)) - literal));
    if (out.size() - lineStart > kDimgrobLineBreakAfter) {
      lastBreak = out.size();
      out.append(lineBreak).append("   ");
      lineStart = lastBreak + lineBreak.size();
      if (out.size() >= chunk) flush();
    }
  }
  if (pixel != end) {  // one to three pixels left: the last literal, no break test
    std::uint64_t value = 0;
    for (int shift = 0; pixel != end; ++pixel, shift += 16)
      value |= std::uint64_t{ColorToCalcColor(*pixel, transparentColor)} << shift;
    out.append(literal, static_cast<std::size_t>(WriteLiteral(literal, value) - literal));
  }
  // A line of the three blanks alone is not written: the closing goes on
  // the line before it.
  if (out.size() - lineStart == 3 && lastBreak != std::string::npos) out.resize(lastBreak);
  if (!out.empty() && out.back() == ',') out.pop_back();
  out.append("});").append(lineBreak);
  sink(out);
}

}  // namespace tessaline
