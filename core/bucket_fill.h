#pragma once
// The bucket fill: the region of the clicked pixel's colour, as far as it
// reaches through pixels that share an edge (4-connected; a diagonal gap
// between two pixels is a wall), takes the new colour.
//
// The fill is a scanline fill with a stack of row segments on the heap, so
// its depth costs no call stack: an 8192 x 8192 picture holding a
// one-pixel-wide spiral fills as any other. Each run of a row it fills is
// one Picture::WriteRun, which tells the change listener and the change
// recorder (the undo history) about that run.

#include <cstdint>

#include "core/color.h"
#include "core/drawing.h"
#include "core/picture.h"

namespace tessaline {

// Fills the region of the pixel at `seed` with `color` (resolved as
// SetPixel does) and returns the bounding rectangle of the pixels it
// changed. Nothing changes, and the rectangle is empty, when `seed` lies
// outside the picture or its colour already is the resolved `color`.
PixelRect BucketFill(Picture& picture, PixelPoint seed, ColorValue color);

}  // namespace tessaline
