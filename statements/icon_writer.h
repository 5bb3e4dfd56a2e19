#pragma once
// The ICON statement: the whole picture as one PNG image, its bytes written
// in hexadecimal on a single line.
//
//   ICON name 89504E470D0A1A0A...0000000049454E44AE426082;
//
// In the PNG an ordinary pixel carries its colour with alpha 0, and a pixel
// of the transparent colour is black with alpha 255: the calculator reads
// the fourth sample the other way round from most programs.
// docs/statements.md has the whole format.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/picture.h"
#include "core/picture_rows.h"
#include "statements/png_codec.h"

namespace tessaline {

inline constexpr std::string_view kIconHead = "ICON name ";
inline constexpr std::string_view kIconName = "name";

// What WriteIconStatement throws when the PNG encoder fails.
inline constexpr const char* kIconStatementFailed = "The ICON statement could not be made";

// The statement of the Picture, one line without a line break. Pixels equal
// to transparentColor are written transparent. A Picture without pixels
// gives the head followed by ";". Throws Failure(kIconStatementFailed) when
// the PNG encoder fails, and OutOfResources when the statement's own
// buffers cannot be had; no part of a statement is handed back then.
// `name` is the ICON's name ("name" unless the user chose another).
std::string WriteIconStatement(const Picture& picture, ColorValue transparentColor,
                               std::string_view name = kIconName);

// The same from a picture's rows, which have pixels: pixels equal to the
// rows' transparent colour are written transparent. The sheet's tiles are
// written this way, straight from the rows of their band.
std::string WriteIconStatement(const PictureRows& rows, std::string_view name = kIconName);

// The encoder's input for the Picture, four bytes a pixel, as the
// statement's PNG holds them.
std::vector<unsigned char> IconRgba(const Picture& picture, ColorValue transparentColor);

// The statement's PNG for callers that write the statement out piece by
// piece (the converter): made from the rows, which the encoder reads a row
// at a time (more than once), so that neither the picture nor the
// encoder's input is ever held whole. Pixels equal to the rows'
// transparent colour are written transparent. Failure(kIconStatementFailed)
// when the encoder fails; what reading the rows throws passes on.
EncodedPng EncodeIconPng(const PictureRows& rows);

}  // namespace tessaline
