#pragma once
// Animated GIF files (GIF87a and GIF89a), read and written with giflib.
//
// Reading gives a sprite of one layer with a frame for each image of the
// file, each frame the logical screen as a browser shows it at that image:
// the image drawn over what the earlier ones left, through its own colour
// map or the file's, its transparent index letting the screen show
// through, interlaced rows put in their places, and the image cut to the
// screen when it reaches past it. Before the next image the frame's
// disposal is applied: none or "keep" leaves the screen as it is, "restore
// to background" makes the image's rectangle transparent (as browsers do,
// not the background colour), "restore to previous" puts back the screen
// as it was before the image. The screen starts transparent. A screen of
// 0 x 0 takes the first image's extent, as browsers do. An index past the
// colour map (or with no colour map at all) is black.
//
// A frame's duration is the image's delay (hundredths of a second) in
// milliseconds; a delay of 0 or 1, or none, is 100 ms, as browsers show
// such frames (they would otherwise flash by faster than any screen). A
// file that ends after a whole image without its end mark, or with bytes
// that start no record, keeps the images read so far, as browsers do, and
// says so in the notes. The repeat count and plain text are not kept
// (notes too).
//
// Every size is checked before anything is allocated: the screen against
// the picture's bound, the frames' pixels (four bytes each) and the pixels
// decoded (images may reach past the screen) against 1024 MB. A damaged
// file is one Failure with giflib's reason.
//
// Writing gives a looping animation (the NETSCAPE2.0 application
// extension, repeat 0) of the sprite's composed frames, each a whole
// screen, "restore to background" between them when any pixel is
// transparent (a transparent index then), "keep" otherwise. A frame's
// delay is its duration in hundredths of a second, rounded, and at least
// 2: browsers show 0 and 1 as 100 ms, so 20 ms is the shortest that plays
// as written. Colours are exact wherever they fit: one global colour map
// when all frames together have at most 255 colours (256 with no
// transparent pixel), else a local map for each frame, exact when the
// frame's colours fit and otherwise reduced by median cut (weighted by how
// many pixels have each colour, no dithering: pixel art keeps its flat
// areas flat).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/sprite.h"

namespace tessaline {

struct GifDocument {
  Sprite sprite{1, 1};
  // The colour the frames' transparent pixels have: the caller's unless a
  // pixel that shows has it, then the next colour none has.
  ColorValue transparentColor = TransparentMarker;
  // What the sprite shows otherwise than the file means, a line each.
  std::vector<std::string> notes;
};

// Whether the bytes begin as a GIF ("GIF87a" or "GIF89a").
bool LooksLikeGifFile(std::span<const std::uint8_t> bytes);

// Throws Failure: "The GIF file is damaged: <what>", "The animation is W x
// H pixels; the largest is 8192 x 8192", "The animation's frames would
// take more than 1024 MB", "The animation uses every colour; its
// transparent pixels cannot be marked", or OutOfResources.
GifDocument ReadGifFile(std::span<const std::uint8_t> bytes, ColorValue transparentColor = TransparentMarker);

// Each frame as Sprite::ComposeFrame gives it with `transparentColor`,
// whose pixels are written transparent.
std::vector<std::uint8_t> WriteGifFile(const Sprite& sprite, ColorValue transparentColor);

}  // namespace tessaline
