#pragma once
// Pictures in and out of files for the converter: BMP or PNG in, told apart
// by content; PNG (RGBA) or BMP (24-bit) out.

#include <cstdint>
#include <span>
#include <vector>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline::cli {

struct InputImage {
  Picture picture;
  // The colour that marks the transparent pixels in `picture`.
  ColorValue transparentColor = TransparentMarker;
};

bool LooksLikePng(std::span<const std::uint8_t> bytes);

// A PNG: pixels with alpha below 128 are transparent, all others keep their
// colour; the transparent colour is then one that no other pixel has. Any
// other content is read as a BMP, where pixels of `bmpTransparent` are the
// transparent ones. Throws Failure with the reason.
InputImage DecodeImage(std::span<const std::uint8_t> bytes, ColorValue bmpTransparent);

// TransparentMarker pixels become alpha 0, all others alpha 255. Throws
// Failure when the picture is empty or the PNG encoder fails.
std::vector<std::uint8_t> EncodePng(const Picture& picture);
// A 24-bit bottom-up BMP; TransparentMarker pixels keep their colour #FEFFFF.
std::vector<std::uint8_t> EncodeBmp24(const Picture& picture);

}  // namespace tessaline::cli
