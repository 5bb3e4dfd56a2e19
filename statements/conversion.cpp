/*
 * Carries pictures between image file bytes and DIMGROB_P or ICON statement text, in both
 * directions. On the way out, image bytes are checked and opened as rows or arrive as an encoded
 * PNG, and the text leaves through a sink in pieces. On the way back, a temporary editor reads the
 * statement, and its picture is checked before it is copied out and encoded. Refusals are thrown
 * as exceptions, which the last function turns into one line of text.
 */
#include "statements/conversion.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/failure.h"
#include "core/int_text.h"
#include "core/size_text.h"
#include "statements/dimgrob_reader.h"
#include "statements/dimgrob_writer.h"
#include "statements/editor_model.h"
#include "statements/hex.h"
#include "statements/icon_writer.h"
#include "statements/image_files.h"
#include "statements/statement_names.h"
#include "statements/statement_reader.h"

namespace tessaline {
namespace {

// The statement's own width and height, as the reader finds them; nothing
// when a field is no number.
std::optional<std::pair<std::int32_t, std::int32_t>> DimgrobSize(std::string_view text) {
  const std::size_t comma = text.find(',');
  // GetNumberField counts positions from 1 while find counts from 0, hence the 2: in
  // "DIMGROB_P(G1, 16, 8, {" the comma is at index 12, so the fields start at position 14. This
  // must stay the reader's own calculation, or the two would disagree about the size.
  const std::size_t from = comma == std::string_view::npos ? 1 : comma + 2;
  const auto width = TextToInt(GetNumberField(text, from, 1));
  const auto height = TextToInt(GetNumberField(text, from, 2));
  if (!width || !height) return std::nullopt;
  return std::pair{*width, *height};
}

}  // namespace

std::optional<ColorValue> ParseHtmlColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  // Six digits fill exactly 24 bits, so the shifts below lose nothing: "#FF8000" gives 0xFF8000,
  // split into FF, 80 and 00.
  if (text.size() != 6) return std::nullopt;
  ColorValue rgb = 0;
  for (char c : text) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<ColorValue>(d);
  }
  return RgbToColor(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb));
}

bool IsConverterIconName(std::string_view name) {
  std::string asLetters(name);
  // One letter replaces one underscore, so the length rule still judges the real name:
  // "player_run" is tested as "playerArun".
  std::replace(asLetters.begin(), asLetters.end(), '_', 'A');
  return IsIconName(asLetters);
}

void CheckNotEmpty(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) throw Failure("The file is empty");
}

std::unique_ptr<PictureRows> OpenConverterRows(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent) {
  CheckNotEmpty(bytes);
  std::unique_ptr<PictureRows> rows = OpenImageRows(bytes, bmpTransparent);
  if (rows->Width() == 0 || rows->Height() == 0) throw Failure("The picture is empty");
  return rows;
}

void WriteConverterDimgrob(const PictureRows& rows, std::string_view lineBreak, std::string_view graphic,
                           const StatementSink& out) {
  WriteDimgrobStatementTo(std::to_string(rows.Width()), std::to_string(rows.Height()), rows, lineBreak, out,
                          kDimgrobPiece, graphic);
}

std::size_t IconStatementLength(const EncodedPng& png, std::string_view name, std::string_view end) {
  // Must match what WriteConverterIcon writes: a 100-byte PNG named "A" with the default end takes
  // 5 + 1 + 1 + 200 + 2 = 209 characters.
  return std::string_view("ICON ").size() + name.size() + 1 + 2 * png.size + end.size();
}

void CheckIconStatementLength(const EncodedPng& png, std::string_view name, std::int64_t width, std::int64_t height,
                              std::size_t longest) {
  const std::size_t length = IconStatementLength(png, name);
  if (length <= longest) return;
  throw Failure("The ICON statement of this " + std::to_string(width) + " x " + std::to_string(height) +
                " picture would be " + std::to_string(length) + " characters long; the longest text here is " +
                std::to_string(longest));
}

void WriteConverterIcon(const EncodedPng& png, std::string_view name, const StatementSink& out,
                        std::string_view end) {
  constexpr std::size_t kChunk = 1 << 20;
  std::string buffer = "ICON ";
  buffer.append(name).append(" ");
  buffer.reserve(2 * kChunk + 16);
  for (std::size_t i = 0; i < png.size; ++i) {
    buffer.append(kHexPairs[png.bytes[i]].data(), 2);
    if (buffer.size() >= 2 * kChunk) {
      // The sink gets a view of the buffer, which is cleared right after, so it must use or copy
      // the text before it returns.
      out(buffer);
      buffer.clear();
    }
  }
  buffer.append(end);
  out(buffer);
}

Picture ReadStatementPicture(std::string_view text, ColorValue transparentColor) {
  EditorModel editor;
  // Set before the read, because the reader takes this colour from the editor while it writes the
  // pixels.
  editor.SetTransparentColor(transparentColor);
  const StatementReadResult result = ReadStatement(text, editor);
  const Picture& picture = editor.GetPicture();
  if (result.kind == StatementKind::Icon) {
    if (!result.pictureRead) throw Failure("The ICON statement holds no PNG image that can be read");
  } else {
    // A refused statement leaves the editor's picture as it was, so the size is read from the text
    // again and compared.
    const auto size = DimgrobSize(text);
    if (!size || size->first != picture.GetWidth() || size->second != picture.GetHeight()) {
      throw Failure("The DIMGROB_P statement has no valid width and height");
    }
    const std::size_t pixels = picture.Pixels().size();
    // Three literals for a 4 x 4 picture give 12 of 16 pixels and fail here; a picture without
    // pixels passes as 0 of 0 and is caught below.
    if (result.dimgrobPixelsRead < pixels) {
      throw Failure("The DIMGROB_P statement ends after " + std::to_string(result.dimgrobPixelsRead) + " of its " +
                    std::to_string(pixels) + " pixels");
    }
  }
  if (picture.IsEmpty()) throw Failure("The picture is empty");
  return picture;
}

ImageFileBytes MakeImageFile(const Picture& picture, ImageFormat format, ColorValue transparentColor) {
  if (format == ImageFormat::Png) return ImageFileBytes(EncodePngFile(picture, transparentColor));
  // The transparent colour plays no part here: such pixels are written as ordinary ones.
  return ImageFileBytes(EncodeBmp24(picture));
}

std::string ConversionFailureText(const std::exception& failure) {
  // The exception's type is tested first, since what() of bad_alloc is worded by the library.
  if (const auto* tooLarge = dynamic_cast<const PictureTooLarge*>(&failure)) {
    return PictureIsTooLargeText(tooLarge->width, tooLarge->height);
  }
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "Out of memory";
  return failure.what();
}

}  // namespace tessaline
