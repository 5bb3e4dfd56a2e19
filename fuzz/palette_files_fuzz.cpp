// The palette files: any text read as a palette, and any sixteen swatches
// written in each format and read back.
//
// The first input byte picks what the rest is:
// - bits 0-1 = 0 or 1: a palette file's text. Reading it gives at least one
//   and at most kMaxPaletteColors plain colours, or a Failure with one of
//   the reader's messages (the file's or a line's). A list of colours holds
//   exactly one "#RRGGBB" a line, and a JASC-PAL file as many colours as its
//   third line says. What was read, in the swatches as the editor puts it
//   there, is written in each format and read again: the same colours.
// - bits 0-1 = 2 or 3: sixteen colours from the rest, top bytes and all,
//   written in each format and read back: the same colours less their top
//   bytes, and a text each format is recognised by.
// Either way the format picked for a file name follows its extension.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/palette_files.h"
#include "fuzz/fuzz_support.h"

namespace tessaline::fuzz {
namespace {

using Swatches = std::array<ColorValue, kSwatchColorCount>;

constexpr std::array<PaletteFormat, 3> kFormats = {PaletteFormat::kGimp, PaletteFormat::kJasc,
                                                   PaletteFormat::kHexList};

bool StartsWithLineNumber(std::string_view message) {
  if (!message.starts_with("line ")) return false;
  message.remove_prefix(5);
  std::size_t digits = 0;
  while (digits < message.size() && std::isdigit(static_cast<unsigned char>(message[digits]))) ++digits;
  return digits > 0 && message.substr(digits).starts_with(": ") && message.size() > digits + 2;
}

bool IsReaderMessage(std::string_view message) {
  return message == "The palette file is larger than 1 MiB" || message == "The palette file holds no colours" ||
         StartsWithLineNumber(message);
}

// The lines as the reader takes them: without a leading byte order mark,
// CR LF or LF ends, spaces and tabs around them; no empty line after a
// final LF.
std::vector<std::string_view> PlainLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

std::string HexOf(ColorValue c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (const unsigned channel : {RedOf(c), GreenOf(c), BlueOf(c)}) {
    text += kDigits[channel >> 4];
    text += kDigits[channel & 0xF];
  }
  return text;
}

std::string Upper(std::string_view s) {
  std::string upper(s);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string_view WithoutLeadingZeros(std::string_view s) {
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  return s;
}

// Written in every format, each text is recognised as its format and reads
// back as the swatches' colours.
void WriteAndReadBack(const Swatches& swatches) {
  for (const PaletteFormat format : kFormats) {
    const std::string text = WritePalette(format, swatches);
    FUZZ_CHECK(PaletteFormatOfText(text) == format);
    const std::vector<ColorValue> read = ReadPalette(text);
    FUZZ_CHECK(read.size() == kSwatchColorCount);
    for (std::size_t i = 0; i < kSwatchColorCount; ++i) FUZZ_CHECK(read[i] == (swatches[i] & kRgbMask));
  }
}

void ReadText(std::string_view text, InputBytes& fill) {
  std::vector<ColorValue> colors;
  try {
    colors = ReadPalette(text);
  } catch (const Failure& failure) {
    FUZZ_CHECK(IsReaderMessage(failure.what()));
    return;
  }
  FUZZ_CHECK(!colors.empty() && colors.size() <= kMaxPaletteColors);
  for (const ColorValue c : colors) FUZZ_CHECK((c & kTopByteMask) == 0);

  const std::vector<std::string_view> lines = PlainLines(text);
  switch (PaletteFormatOfText(text)) {
    case PaletteFormat::kHexList:
      FUZZ_CHECK(colors.size() == lines.size());
      for (std::size_t i = 0; i < colors.size(); ++i) FUZZ_CHECK(Upper(lines[i]) == HexOf(colors[i]));
      break;
    case PaletteFormat::kJasc:
      FUZZ_CHECK(lines.size() >= 3 + colors.size());
      FUZZ_CHECK(WithoutLeadingZeros(lines[2]) == std::to_string(colors.size()));
      break;
    case PaletteFormat::kGimp:
      FUZZ_CHECK(lines.size() > colors.size());
      break;
  }

  // Into the swatches as the editor puts them there, over colours of the
  // input's choosing; the transparent swatch keeps its own.
  Swatches swatches;
  for (ColorValue& c : swatches) c = fill.U32();
  const Swatches before = swatches;
  const std::size_t used = PutPaletteInSwatches(colors, swatches);
  FUZZ_CHECK(used == std::min(colors.size(), kPaintingSwatchCount));
  for (std::size_t i = 0; i < kSwatchColorCount; ++i) FUZZ_CHECK(swatches[i] == (i < used ? colors[i] : before[i]));
  WriteAndReadBack(swatches);
}

// The rule of PaletteFormatForFileName, read plainly: the extension after
// the last dot of the last path component, in any case.
PaletteFormat PlainFormatForFileName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return PaletteFormat::kHexList;
  const std::string extension = Upper(name.substr(dot + 1));
  if (extension == "GPL") return PaletteFormat::kGimp;
  if (extension == "PAL") return PaletteFormat::kJasc;
  return PaletteFormat::kHexList;
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::fuzz;
  InputBytes in(data, size);
  const unsigned options = in.Byte();
  const auto rest = in.Rest();
  const std::string_view text(reinterpret_cast<const char*>(rest.data()), rest.size());

  // The first line as a file's name.
  const std::string_view name = text.substr(0, text.find('\n'));
  FUZZ_CHECK(PaletteFormatForFileName(name) == PlainFormatForFileName(name));

  if ((options & 3) < 2) {
    // The swatches the colours go over come from the input's end, read again.
    const std::size_t tail = std::min<std::size_t>(rest.size(), 64);
    InputBytes fill(rest.data() + rest.size() - tail, tail);
    ReadText(text, fill);
  } else {
    InputBytes colors(rest.data(), rest.size());
    Swatches swatches;
    for (ColorValue& c : swatches) c = colors.U32();
    WriteAndReadBack(swatches);
  }
  return 0;
}
