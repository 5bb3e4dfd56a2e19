#pragma once
// Flips, rotations, wrapping shifts, canvas size, scaling and cropping of a
// Picture: the Image menu's work, and the selection's on its own pixels.
//
// Each works on whole rows of the pixel buffer and makes one change notice
// (and tells the recorder once), so that an 8192 x 8192 picture turns in a
// fraction of a second. Flips, the half turn and the shifts move pixels
// within the buffer; a quarter turn of a square picture does too. The
// others build the new grid once and swap it in.
//
// A size below 1 or above Picture::kMaxSide fails as the Picture's own size
// changes do (Failure, or OutOfResources for too large), and so does a grid
// the allocator refuses; the Picture is then left as it was.

#include <cstdint>
#include <vector>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline {

// Where the old picture stays when the canvas changes size: a corner, the
// middle of a side, or the centre.
enum class Anchor { kTopLeft, kTop, kTopRight, kLeft, kCenter, kRight, kBottomLeft, kBottom, kBottomRight };

// Within `area` (clipped to the grid) of the picture. An area that misses
// the grid changes nothing.
void FlipHorizontal(Picture& picture, const PixelRect& area);
void FlipVertical(Picture& picture, const PixelRect& area);
void Rotate180(Picture& picture, const PixelRect& area);
// Moves the pixels dx to the right and dy down, those pushed out coming in
// again on the other side. Any dx and dy: a whole number of turns is none.
void ShiftWrap(Picture& picture, const PixelRect& area, std::int32_t dx, std::int32_t dy);

// Whole picture:
// A quarter turn; the width and the height swap.
void RotateQuarter(Picture& picture, bool clockwise);
// The canvas becomes width x height with the old picture placed at
// `anchor`; new pixels take `fill`, what falls outside is cut off. Centred,
// an odd difference puts the extra pixel on the right or bottom, so that
// growing and shrinking back by the same amount gives the original.
// When `cut` is given, it receives the old pixels that fall outside, row
// by row of the old picture: what an undo needs to write back (growing cuts
// none).
void ResizeCanvas(Picture& picture, std::int32_t width, std::int32_t height, Anchor anchor, ColorValue fill,
                  std::vector<ColorValue>* cut = nullptr);
// Takes a ResizeCanvas to the present size back to width x height at the
// same anchor: the pixels it kept go back where they were, and `cut` (as
// ResizeCanvas gave it) fills the rest. A `cut` of the wrong length fails,
// the Picture unchanged.
void UncutCanvas(Picture& picture, std::int32_t width, std::int32_t height, Anchor anchor,
                 const std::vector<ColorValue>& cut);
// Nearest neighbour to width x height: each new pixel takes the colour of
// the old pixel under its centre. An empty picture fails.
void ScaleNearest(Picture& picture, std::int32_t width, std::int32_t height);
// Whether ScaleNearest from fromWidth x fromHeight to width x height is
// taken back exactly by ScaleNearest to the old size: each side kept or
// multiplied by a whole number.
bool ScaleIsInvertible(std::int32_t fromWidth, std::int32_t fromHeight, std::int32_t width, std::int32_t height);
// Keeps only `area` (clipped to the grid); an area that misses it fails.
void Crop(Picture& picture, const PixelRect& area);

}  // namespace tessaline
