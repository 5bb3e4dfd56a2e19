#pragma once
// The DIMGROB_P statement: the calculator statement that builds a graphic
// object from its width, its height and every pixel.
//
//   DIMGROB_P(G?, <width text>, <height text>, {#<hex>:64h ,#<hex>:64h ,...
//      #<hex>:64h ,...#<hex>:64h });
//
// Each "#<hex>:64h" literal packs four calculator colours, the first pixel
// in the low 16 bits; pixels run row by row from the top left and literals
// run on across row ends. A line ends right after the literal that makes it
// longer than 256 characters; continuation lines start with three blanks.
// docs/statements.md has the whole format.

#include <functional>
#include <string>
#include <string_view>

#include "core/color.h"
#include "core/picture.h"
#include "core/picture_rows.h"
#include "statements/statement_lines.h"

namespace tessaline {

inline constexpr std::size_t kDimgrobLineBreakAfter = 256;

// The width and height texts go into the header exactly as given; the pixels
// follow the Picture's real size. Pixels equal to transparentColor are
// written transparent.
// `graphic` is the graphic variable the header names: "G?" (the user
// replaces the "?" in the calculator) unless the user chose G0 to G9.
inline constexpr std::string_view kAnyGraphic = "G?";
StatementLines WriteDimgrobStatement(std::string_view widthText, std::string_view heightText,
                                     const Picture& picture, ColorValue transparentColor,
                                     std::string_view graphic = kAnyGraphic);

// The same statement handed out in pieces of about `chunk` characters, each
// line followed by `lineBreak` (the last included): the bytes of
// WriteDimgrobStatement(..., graphic).Joined(lineBreak), without ever
// holding the whole text.
inline constexpr std::size_t kDimgrobPiece = 1 << 20;
void WriteDimgrobStatementTo(std::string_view widthText, std::string_view heightText, const Picture& picture,
                             ColorValue transparentColor, std::string_view lineBreak,
                             const std::function<void(std::string_view)>& sink, std::size_t chunk = kDimgrobPiece,
                             std::string_view graphic = kAnyGraphic);

// The same from a picture's rows, read once from the top: the pixels follow
// the rows' own size, and those equal to rows.TransparentColor() are
// written transparent. Besides a row of the source, the writer holds one
// piece of text, so a statement of any size costs the same memory. What
// reading the rows throws passes on, after the pieces already handed out.
void WriteDimgrobStatementTo(std::string_view widthText, std::string_view heightText, const PictureRows& rows,
                             std::string_view lineBreak, const std::function<void(std::string_view)>& sink,
                             std::size_t chunk = 1 << 20, std::string_view graphic = kAnyGraphic);

}  // namespace tessaline
