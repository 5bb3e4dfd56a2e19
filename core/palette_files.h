#pragma once
// The sixteen swatch colours as palette files, to share them with other
// programs and between editors.
//
// Three formats:
// - GIMP palette (.gpl): a first line "GIMP Palette"; then, before the
//   first colour, optional "Name: ..." and "Columns: ..." lines (their
//   values are not used); lines starting with "#" are comments, blank lines
//   are skipped; every other line is "R G B" with an optional name after
//   the numbers.
// - JASC-PAL (.pal): "JASC-PAL", "0100", the colour count, then exactly
//   that many "R G B" lines; only blank lines may follow them.
// - A plain list of "#RRGGBB" lines (any other extension): one colour a
//   line, hexadecimal digits in either case, nothing else. A blank line or
//   a line without the "#" form is an error, so that a file of some other
//   kind is refused rather than read as a handful of colours.
// R, G and B are decimal numbers from 0 to 255. In every format, spaces
// and tabs around a line's content, a CR before each LF (files written on
// other systems) and a UTF-8 byte order mark at the start are accepted.
//
// The input is bounded: a file larger than kMaxPaletteFileBytes or with
// more than kMaxPaletteColors colours is refused, whatever its format.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"

namespace tessaline {

inline constexpr std::size_t kSwatchColorCount = 16;
inline constexpr std::size_t kMaxPaletteFileBytes = std::size_t{1} << 20;  // 1 MiB
inline constexpr std::size_t kMaxPaletteColors = 4096;

enum class PaletteFormat { kGimp, kJasc, kHexList };

// The format to write under `fileName`, by its extension, in any case:
// ".gpl" GIMP, ".pal" JASC-PAL, anything else (none included) the list.
PaletteFormat PaletteFormatForFileName(std::string_view fileName);

// The format a file's text is in, by its first line: "GIMP Palette" or
// "JASC-PAL"; anything else is taken for a list of colours.
PaletteFormat PaletteFormatOfText(std::string_view text);

// The colours of a palette file's text, in file order, at least one. The
// format is told by the text (PaletteFormatOfText), not by the file's name.
// Throws Failure for a file that is too large ("The palette file is larger
// than 1 MiB"), holds no colours ("The palette file holds no colours"), or
// breaks its format, naming the line and what was expected there, e.g.
// "line 4: expected three numbers from 0 to 255".
std::vector<ColorValue> ReadPalette(std::string_view text);

// The text of a palette file holding `colors`: GIMP and list files with LF
// line ends, JASC-PAL files with CR LF as that format's files have them.
// Hex digits are written in upper case; the top byte of each colour is not
// written.
std::string WritePalette(PaletteFormat format, std::span<const ColorValue, kSwatchColorCount> colors);

// The swatches a palette paints into: all but the last, which holds the
// transparent colour. A palette is a set of colours to paint with; taking
// its last one as the transparent colour would turn every transparent pixel
// of the picture into that colour, even when it was meant as transparent.
inline constexpr std::size_t kPaintingSwatchCount = kSwatchColorCount - 1;

// Puts the colours read from a file into the painting swatches, from the
// first on: a file with fewer colours leaves the swatches after them as
// they were, one with more has its first kPaintingSwatchCount used. The
// transparent swatch keeps its colour. Returns how many of the file's
// colours were used, for the caller to mention the rest.
std::size_t PutPaletteInSwatches(std::span<const ColorValue> colors,
                                 std::span<ColorValue, kSwatchColorCount> swatches);

}  // namespace tessaline
