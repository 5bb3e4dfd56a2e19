// The DIMGROB_P reader, driven through the editor model.
//
// The first input byte picks what the rest is:
// - bits 0-1 = 0 or 1: a pasted text, read with ReadDimgrobStatement into an
//   editor whose start is picked by bits 2-4. A text the reader refuses must
//   be one without a literal or with a size it cannot take, and must leave
//   the editor as it was. Otherwise every pixel the reader says it wrote
//   must hold the colour of its literal as a plain reading of the text finds
//   it (each "#" after the first "{", its hexadecimal digits, the last 16 of
//   them when there are more), every other pixel must keep the colour it had
//   when the reading began, and the size must not move while Importing is
//   set.
// - bits 0-1 = 2 or 3: a small picture made from the rest, written by
//   WriteDimgrobStatement and read back; every pixel must come back as the
//   calculator colour it was written as.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/calc_color.h"
#include "core/int_text.h"
#include "core/picture.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/watched_editor.h"
#include "statements/dimgrob_reader.h"
#include "statements/dimgrob_writer.h"
#include "statements/statement_reader.h"

namespace tessaline::fuzz {
namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The first `wanted` literal values of the text, one digit at a time. The
// value wraps at 64 bits, which keeps exactly the last 16 digits.
std::vector<std::uint64_t> PlainLiterals(std::string_view text, std::size_t wanted) {
  const std::size_t brace = text.find('{');
  if (brace != std::string_view::npos) text.remove_prefix(brace + 1);
  std::vector<std::uint64_t> values;
  std::size_t p = 0;
  while (values.size() < wanted) {
    p = text.find('#', p);
    if (p == std::string_view::npos) break;
    std::uint64_t v = 0;
    for (++p; p < text.size() && DigitValue(text[p]) >= 0; ++p) v = v * 16 + static_cast<unsigned>(DigitValue(text[p]));
    values.push_back(v);
  }
  return values;
}

void ReadPastedText(unsigned options, std::string_view text) {
  WatchedEditor editor;
  StartEditor(editor, options >> 2);
  const std::string startWidth = editor.WidthText();
  const std::string startHeight = editor.HeightText();
  const int startSizeChanges = editor.sizeChanges;
  const PictureCopy start = PictureCopy::Of(editor.GetPicture());

  const std::size_t comma = text.find(',');
  const std::size_t from = comma == std::string_view::npos ? 1 : comma + 2;
  const std::string widthText = GetNumberField(text, from, 1);
  const std::string heightText = GetNumberField(text, from, 2);
  const auto w = TextToInt(widthText);
  const auto h = TextToInt(heightText);
  const bool inBound = w && h && *w >= 0 && *h >= 0 && *w <= Picture::kMaxSide && *h <= Picture::kMaxSide;
  // A text that asks for a picture of millions of pixels is read like any
  // other, but copying and comparing those would slow the search for little:
  // sizes up to the bound are the size change's tests' business.
  if (inBound && std::int64_t{*w} * *h > (std::int64_t{1} << 20)) return;
  const std::size_t brace = text.find('{');
  const bool anyLiteral = text.find('#', brace == std::string_view::npos ? 0 : brace + 1) != std::string_view::npos;

  const ReadReport report = ReadDimgrobStatement(text, editor);
  FUZZ_CHECK(!editor.Importing());
  if (!report.pictureRead) {
    // Refused, with a reason, and only when the text is no statement or its
    // size cannot be taken; then nothing changed.
    FUZZ_CHECK(!report.problem.empty());
    FUZZ_CHECK(!(inBound && (anyLiteral || *w == 0 || *h == 0)));
    FUZZ_CHECK(editor.importStarts == 0 && editor.sizeChanges == startSizeChanges);
    FUZZ_CHECK(editor.WidthText() == startWidth && editor.HeightText() == startHeight);
    FUZZ_CHECK(start.SameAs(editor.GetPicture()));
    return;
  }
  FUZZ_CHECK(inBound);
  FUZZ_CHECK(editor.importStarts == 1);
  FUZZ_CHECK(editor.WidthText() == widthText);
  FUZZ_CHECK(editor.HeightText() == heightText);
  const Picture& picture = editor.GetPicture();
  const PictureCopy& before = editor.atImport;
  FUZZ_CHECK(picture.GetWidth() == before.width && picture.GetHeight() == before.height);
  FUZZ_CHECK(picture.GetWidth() == *w && picture.GetHeight() == *h);

  const std::size_t pixels = picture.Pixels().size();
  const std::vector<std::uint64_t> literals = PlainLiterals(text, (pixels + 3) / 4);
  const std::size_t read = std::min(pixels, 4 * literals.size());
  FUZZ_CHECK(report.pixelsRead == read);
  FUZZ_CHECK(report.problem.empty() == (read == pixels));
  for (std::size_t i = 0; i < pixels; ++i) {
    const ColorValue expected =
        i < read ? CalcColorToColor(static_cast<CalcColor>(literals[i / 4] >> (16 * (i % 4))))
                 : before.pixels[i];
    FUZZ_CHECK(picture.Pixels()[i] == expected);
  }
}

void WriteAndReadBack(unsigned options, InputBytes& in) {
  const std::int32_t width = in.Byte() % 41;
  const std::int32_t height = in.Byte() % 41;
  Picture picture;
  picture.SetWidth(width);
  picture.SetHeight(height);
  const bool fullValues = options & 4;  // system colours and top bytes too
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      const ColorValue c = fullValues ? in.U32() : RgbToColor(in.Byte(), in.Byte(), in.Byte());
      picture.SetPixel(x, y, c);
    }
  }
  ColorValue transparent = TransparentMarker;
  switch ((options >> 3) & 3) {
    case 1:
      transparent = picture.IsEmpty() ? kBlack : picture.Pixels()[in.Byte() % picture.Pixels().size()];
      break;
    case 2:
      transparent = in.U32();
      break;
    default:
      break;
  }
  // The box texts go into the header as they stand; leading zeros read back.
  const std::string zeros((options >> 5) & 3, '0');
  const std::string text = WriteDimgrobStatement(zeros + std::to_string(width), zeros + std::to_string(height),
                                                 picture, transparent)
                               .Joined(options & 0x80 ? "\n" : "\r\n");

  WatchedEditor editor;
  const StatementReadResult result = ReadStatement(text, editor);
  FUZZ_CHECK(result.kind == StatementKind::Dimgrob);
  FUZZ_CHECK(!editor.Importing());
  const Picture& read = editor.GetPicture();
  FUZZ_CHECK(read.GetWidth() == width && read.GetHeight() == height);
  for (std::size_t i = 0; i < picture.Pixels().size(); ++i) {
    FUZZ_CHECK(read.Pixels()[i] == CalcColorToColor(ColorToCalcColor(picture.Pixels()[i], transparent)));
  }
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::fuzz;
  InputBytes in(data, size);
  const unsigned options = in.Byte();
  if ((options & 3) < 2) {
    ReadPastedText(options, in.RestAsText());
  } else {
    WriteAndReadBack(options, in);
  }
  return 0;
}
