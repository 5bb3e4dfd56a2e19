#pragma once
// The converter's own steps between bytes and statements, shared by the
// command-line converter and the browser page, so that both refuse the same
// input with the same words and write the same bytes: the checks of an
// input file, the options' rules, the statements written a piece at a time,
// reading a statement back with every check, and the picture file made
// from it.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/picture.h"
#include "core/picture_rows.h"
#include "statements/png_codec.h"

namespace tessaline {

// Where a statement goes: its text a piece at a time.
using StatementSink = std::function<void(std::string_view)>;

// The default transparent colour of a BMP, #FEFFFF: the editor's marker.
inline constexpr ColorValue kDefaultTransparent = TransparentMarker;

// "#RRGGBB" (the "#" may be left out) as a ColorValue; nothing for any
// other text.
std::optional<ColorValue> ParseHtmlColor(std::string_view text);

// The converter's ICON names: the editor's rule (1 to 32 letters and
// digits, statements/statement_names.h) with the underscore taken as one
// more letter, for names made from file names ("player_run"). The editor
// keeps its own rule: its dialog refuses the underscore, and its settings
// file must not hand it a name its dialog could not have given.
bool IsConverterIconName(std::string_view name);

// Throws Failure("The file is empty") for an input without bytes. An empty
// one is bad input for every conversion: the core reads an empty file as a
// picture without pixels (the editor's load leaves such a picture), which
// makes no statement or picture file.
void CheckNotEmpty(std::span<const std::uint8_t> bytes);

// The picture in a BMP or PNG file's bytes, which must outlive the rows,
// as rows read from them (OpenImageRows, statements/image_files.h): every
// check of the input is made here, before anything is written, so that a
// damaged file fails with its one message and no part of a statement.
// Refuses an empty file and a picture without pixels ("The picture is
// empty").
std::unique_ptr<PictureRows> OpenConverterRows(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent);

// The DIMGROB_P statement of the rows, its width and height as their
// numbers, each line ended by `lineBreak`, handed to `out` in pieces of
// about a megabyte.
void WriteConverterDimgrob(const PictureRows& rows, std::string_view lineBreak, std::string_view graphic,
                           const StatementSink& out);

// The ICON statement of an encoded PNG (EncodeIconPng), ended by ";" and a
// line feed, handed to `out` in pieces of about two megabytes: never as one
// text twice the PNG's size.
// `end` closes the statement: the editor's own ICON statement ends in ";"
// alone.
void WriteConverterIcon(const EncodedPng& png, std::string_view name, const StatementSink& out,
                        std::string_view end = ";\n");

// The length of that statement in characters, `end` included.
std::size_t IconStatementLength(const EncodedPng& png, std::string_view name, std::string_view end = ";\n");

// Throws Failure when the ICON statement of the width x height picture
// whose PNG is `png` would be longer than `longest` characters, before any
// of it is made:
//   "The ICON statement of this 8192 x 8192 picture would be 537001234
//   characters long; the longest text here is 536870888"
// A browser holds no longer string, and would fail with its own words far
// into the work.
void CheckIconStatementLength(const EncodedPng& png, std::string_view name, std::int64_t width, std::int64_t height,
                              std::size_t longest);

// The picture of a DIMGROB_P or ICON statement, read as the editor's "Get
// Picture From Text" reads it (pixels read as transparent take
// `transparentColor`), with the converter's checks: an ICON that holds no
// PNG it can read, a DIMGROB_P whose width and height are not the
// picture's or that ends before its last pixel, a picture without pixels.
// Throws Failure with the reason.
Picture ReadStatementPicture(std::string_view text, ColorValue transparentColor = TransparentMarker);

enum class ImageFormat { Png, Bmp };

// A picture file's bytes: one buffer, as the encoder made it.
class ImageFileBytes {
 public:
  explicit ImageFileBytes(EncodedPng png) : png_(std::move(png)) {}
  explicit ImageFileBytes(std::vector<std::uint8_t> bmp) : bmp_(std::move(bmp)) {}
  std::span<const std::uint8_t> Span() const {
    return png_.bytes ? std::span<const std::uint8_t>(png_.bytes.get(), png_.size) : std::span(bmp_);
  }

 private:
  EncodedPng png_;
  std::vector<std::uint8_t> bmp_;
};

// The PNG (pixels of `transparentColor` at alpha 0) or 24-bit BMP of the
// picture. Throws Failure when the encoder fails.
ImageFileBytes MakeImageFile(const Picture& picture, ImageFormat format,
                             ColorValue transparentColor = TransparentMarker);

// The one-line message of a failed conversion: the failure's own, except
// for a picture too large ("The picture is 9000 x 20 pixels; the largest
// is 8192 x 8192") and memory running out ("Out of memory").
std::string ConversionFailureText(const std::exception& failure);

}  // namespace tessaline
