#pragma once
// Picture files, shared by the editor and the converter: BMP or PNG in, told
// apart by content; PNG (RGBA) or BMP (24-bit) out.
//
// PNG pixels with alpha below 128 are transparent. The converter marks
// them with a colour no opaque pixel has (DecodeImage); the editor gives
// them the colour of its transparent swatch (LoadPictureFile).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "core/color.h"
#include "core/picture.h"
#include "statements/png_codec.h"
#include "core/picture_rows.h"

namespace tessaline {

struct InputImage {
  Picture picture;
  // The colour that marks the transparent pixels in `picture`.
  ColorValue transparentColor = TransparentMarker;
};

bool LooksLikePng(std::span<const std::uint8_t> bytes);

// Whether `path` names a picture file the editor saves to: a regular file
// named .png or .bmp (in any case) that begins as such a file does. A
// document's file as a recovery file remembers it is only trusted so far.
bool IsSavablePictureFile(const std::filesystem::path& path);

// A PNG: pixels with alpha below 128 are transparent, all others keep their
// colour; the transparent colour is then one that no other pixel has. Any
// other content is read as a BMP, where pixels of `bmpTransparent` are the
// transparent ones. Throws Failure with the reason.
InputImage DecodeImage(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent);

// The picture in `bytes`, as DecodeImage reads it, handed out a row at a
// time for a writer that never needs the whole of it (the converter): the
// rows read the bytes in place (they must outlive the rows), so that a
// picture of any size costs its file and a row. Pixels equal to
// TransparentColor() are the transparent ones, as in DecodeImage; a PNG's
// transparent pixels carry a value outside the 24-bit colours for that.
//
// Every check of DecodeImage is made here, before the first row, with its
// failures and messages: the headers and all rows of a BMP; the header,
// the chunk list and the whole image data of a PNG (inflated once for
// that), so that reading the rows never fails on the input. Where rows
// cannot be read one at a time cheaply, the picture is decoded whole here
// and the rows come from it: run-length BMPs (their rows come from the
// bottom, each known only once the data before it is read) and interlaced
// PNGs (seven passes over the whole picture).
std::unique_ptr<PictureRows> OpenImageRows(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent);

// The rows of width x height RGBA pixels (four bytes each, row by row),
// exactly as a PNG of those pixels gives them (OpenImageRows): alpha below
// 128 is transparent, every other pixel keeps its colour. The rows take
// the pixels and turn them into colours in place.
std::unique_ptr<PictureRows> OpenRgbaRows(std::vector<std::uint8_t> rgba, std::int32_t width, std::int32_t height);

// The Picture becomes the BMP or PNG in `bytes` (a file's, or the
// clipboard's when it offers one); a PNG's transparent pixels take
// `transparentColor`. On a failure (Failure with the reason) the Picture is
// unchanged; a picture with a side beyond the bound fails with its size,
// "The picture is 8193 x 1 pixels; the largest is 8192 x 8192".
void LoadPictureBytes(Picture& picture, std::span<const std::uint8_t> bytes, ColorValue transparentColor);

// The same from a file. A file that cannot be opened fails as LoadFromFile
// says ("Cannot open file ..."), which names the file already; every other
// failure is prefixed with the file's name: "sprite.ico: Bitmap image is
// not valid", "huge.png: The picture is 9000 x 20 pixels; the largest is
// 8192 x 8192".
void LoadPictureFile(Picture& picture, const std::filesystem::path& path, ColorValue transparentColor);

// Pixels of the transparent colour become alpha 0, all others alpha 255.
// Throws Failure when the picture is empty or the PNG encoder fails. The
// encoder reads the picture a row at a time: besides the picture, only the
// PNG is held (once, by EncodePngFile; EncodePng copies it into a vector).
EncodedPng EncodePngFile(const Picture& picture, ColorValue transparentColor = TransparentMarker);
std::vector<std::uint8_t> EncodePng(const Picture& picture, ColorValue transparentColor = TransparentMarker);
// A 24-bit bottom-up BMP; TransparentMarker pixels keep their colour #FEFFFF.
std::vector<std::uint8_t> EncodeBmp24(const Picture& picture);

}  // namespace tessaline
