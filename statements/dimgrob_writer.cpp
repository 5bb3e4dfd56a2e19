#include "statements/dimgrob_writer.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/calc_color.h"
#include "core/uninitialized.h"
#include "statements/hex.h"

namespace tessaline {
namespace {

// "#" + at most 16 digits + ":64h ,".
constexpr std::size_t kMaxLiteral = 23;
// Literals are written with whole 16- and 8-byte stores that may run past
// their end; this much room stays free behind the text.
constexpr std::size_t kSlack = 32;
// The three blanks that start every line after the first.
constexpr std::string_view kIndent = "   ";

// Writes "#<digits>:64h ," at p and returns the position after it.
char* WriteLiteral(char* p, const Hex64Text& hex) {
  *p++ = '#';
  std::memcpy(p, &hex.bytes, 16);
  p += hex.digits;
  std::memcpy(p, ":64h ,\0\0", 8);
  return p + 6;
}

char* WriteLiteral(char* p, std::uint64_t value) { return WriteLiteral(p, Hex64TextOf(value)); }

std::string HeadText(std::string_view graphic) { return "DIMGROB_P(" + std::string(graphic) + ", "; }

// The header's characters, "DIMGROB_P(G?, <width>, <height>, {".
std::size_t HeaderSize(std::string_view head, std::string_view widthText, std::string_view heightText) {
  return head.size() + widthText.size() + 2 + heightText.size() + 3;
}

// Where the statement's text goes: one buffer holding all of it, its line
// ends kept beside it in StatementLines; or a window that is handed to a
// sink whenever it fills past `chunk`, each line followed by `lineBreak`.
struct TextOutput {
  StatementLines* lines = nullptr;
  const std::function<void(std::string_view)>* sink = nullptr;
  std::size_t chunk = 0;
  std::string_view lineBreak;  // empty into StatementLines, which joins the lines itself
};

// Writes the statement: the header, the pixels packed four to a literal in
// the order they are given (a literal runs on across row ends, so up to
// three pixels wait for the next run), a line break right after the
// literal that takes a line past kDimgrobLineBreakAfter characters, and
// the closing. Every way of writing the statement goes through here.
class DimgrobText {
 public:
  DimgrobText(char* buffer, const TextOutput& output, ColorValue transparentColor, std::string_view head,
              std::string_view widthText, std::string_view heightText)
      : out_(output), transparent_(transparentColor), begin_(buffer), p_(buffer), lineStart_(buffer) {
    Put(head);
    Put(widthText);
    Put(", ");
    Put(heightText);
    Put(", {");
  }

  // The next `count` pixels of the picture, row by row from the top left.
  void Pixels(const ColorValue* pixel, std::size_t count) {
    const ColorValue* const end = pixel + count;
    if (waiting_ > 0) {
      while (waiting_ < 4 && pixel != end) waitingPixels_[waiting_++] = *pixel++;
      if (waiting_ < 4) return;
      Literal(PackCalcColors4(waitingPixels_, transparent_));
      waiting_ = 0;
    }
    // The run is written through locals: a store into the text could be a
    // store into any member as far as the compiler knows, which would load
    // them all again after every literal.
    const ColorValue transparent = transparent_;
    char* p = p_;
    const char* lineStart = lineStart_;
    // Flat areas give the same literal many times over: its digits are
    // worked out once, and kept from one run to the next, for the rows of
    // a narrow picture (a sheet's tile) come a few literals at a time.
    std::uint64_t lastValue = lastValue_;
    Hex64Text last = last_;
    for (; end - pixel >= 4; pixel += 4) {
      const std::uint64_t value = PackCalcColors4(pixel, transparent);
      if (value != lastValue) {
        lastValue = value;
        last = Hex64TextOf(value);
      }
      p = WriteLiteral(p, last);
      if (static_cast<std::size_t>(p - lineStart) > kDimgrobLineBreakAfter) {
        p_ = p;
        Break();
        p = p_;
        lineStart = lineStart_;
      }
    }
    p_ = p;
    lastValue_ = lastValue;
    last_ = last;
    while (pixel != end) waitingPixels_[waiting_++] = *pixel++;
  }

  // The last literal, the closing, and the end of the text. Returns the
  // length of the text left in the buffer.
  std::size_t Close() {
    if (waiting_ > 0) {  // one to three pixels left: the last literal, no break test
      std::uint64_t value = 0;
      for (int i = 0; i < waiting_; ++i)
        value |= std::uint64_t{ColorToCalcColor(waitingPixels_[i], transparent_)} << (16 * i);
      p_ = WriteLiteral(p_, value);
    }
    // A line of the three blanks alone is not written: the closing goes on
    // the line before it.
    if (p_ - lineStart_ == static_cast<std::ptrdiff_t>(kIndent.size()) && lastBreak_ != nullptr) {
      p_ = lastBreak_;
      if (out_.lines) out_.lines->ReopenLastLine();
    }
    if (p_[-1] == ',') --p_;  // the last literal's comma gives way to the closing
    Put("});");
    if (out_.lines) out_.lines->EndLineAt(Length());
    Put(out_.lineBreak);
    return Length();
  }

 private:
  void Put(std::string_view s) {
    if (s.empty()) return;  // an empty view may have no data at all
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  std::size_t Length() const { return static_cast<std::size_t>(p_ - begin_); }

  void Literal(std::uint64_t value) {
    p_ = WriteLiteral(p_, value);
    if (static_cast<std::size_t>(p_ - lineStart_) > kDimgrobLineBreakAfter) Break();
  }

  void Break() {
    lastBreak_ = p_;
    if (out_.lines) out_.lines->EndLineAt(Length());
    Put(out_.lineBreak);
    lineStart_ = p_;
    Put(kIndent);
    if (out_.sink && Length() >= out_.chunk) Flush();
  }

  // Hands out everything before the character in front of the last line
  // break: that character (the comma of the line's last literal) and what
  // follows stay, for the closing may still take them back.
  void Flush() {
    char* const keep = lastBreak_ - 1;
    (*out_.sink)(std::string_view(begin_, static_cast<std::size_t>(keep - begin_)));
    const std::size_t shift = static_cast<std::size_t>(keep - begin_);
    std::memmove(begin_, keep, static_cast<std::size_t>(p_ - keep));
    p_ -= shift;
    lineStart_ -= shift;
    lastBreak_ -= shift;
  }

  const TextOutput& out_;
  const ColorValue transparent_;
  char* const begin_;
  char* p_;
  char* lineStart_;
  char* lastBreak_ = nullptr;  // where the last line break was written
  ColorValue waitingPixels_[4] = {};
  int waiting_ = 0;
  std::uint64_t lastValue_ = 0;  // the last literal's value and digits
  Hex64Text last_ = Hex64TextOf(0);
};

}  // namespace

StatementLines WriteDimgrobStatement(std::string_view widthText, std::string_view heightText,
                                     const Picture& picture, ColorValue transparentColor, std::string_view graphic) {
  const std::string head = HeadText(graphic);
  const std::size_t pixelCount = picture.Pixels().size();
  const std::size_t literalCount = (pixelCount + 3) / 4;
  // Every full line but the first holds at least twelve literals (three
  // blanks and eleven of the longest make only 256 characters).
  const std::size_t maxLines = literalCount / 12 + 2;
  const std::size_t capacity =
      HeaderSize(head, widthText, heightText) + literalCount * kMaxLiteral + maxLines * kIndent.size() + 3 + kSlack;

  StatementLines lines;
  char* const text = lines.Allocate(capacity, maxLines);
  const TextOutput output{.lines = &lines, .lineBreak = {}};
  DimgrobText writer(text, output, transparentColor, head, widthText, heightText);
  // The grid is stored row by row from the top left, which is exactly the
  // statement's pixel order, so the rows can be walked as one run.
  writer.Pixels(picture.Pixels().data(), pixelCount);
  lines.SetLength(writer.Close());
  return lines;
}

void WriteDimgrobStatementTo(std::string_view widthText, std::string_view heightText, const PictureRows& rows,
                             std::string_view lineBreak, const std::function<void(std::string_view)>& sink,
                             std::size_t chunk, std::string_view graphic) {
  const std::string head = HeadText(graphic);
  // Between two flushes the window takes at most a chunk, the header, and
  // one line past it with its line break and the next line's indent.
  const std::size_t capacity = chunk + HeaderSize(head, widthText, heightText) + kDimgrobLineBreakAfter +
                               kMaxLiteral + 2 * lineBreak.size() + kIndent.size() + 3 + kSlack;
  const auto window = MakeUninitializedArray<char>(capacity);
  const TextOutput output{.sink = &sink, .chunk = chunk, .lineBreak = lineBreak};
  DimgrobText writer(window.get(), output, rows.TransparentColor(), head, widthText, heightText);
  const auto width = static_cast<std::size_t>(rows.Width());
  rows.ForEachRow([&](const ColorValue* row) {
    writer.Pixels(row, width);
    return true;
  });
  sink(std::string_view(window.get(), writer.Close()));
}

void WriteDimgrobStatementTo(std::string_view widthText, std::string_view heightText, const Picture& picture,
                             ColorValue transparentColor, std::string_view lineBreak,
                             const std::function<void(std::string_view)>& sink, std::size_t chunk,
                             std::string_view graphic) {
  WriteDimgrobStatementTo(widthText, heightText, PictureGridRows(picture, transparentColor), lineBreak, sink, chunk,
                          graphic);
}

}  // namespace tessaline
