#pragma once
// What Ctrl does to a shape being dragged: a line keeps to the nearest of
// the horizontal, the vertical and the two diagonals; a rectangle becomes a
// square and an ellipse a circle. The start stays where the press put it;
// the dragged end moves.

#include "core/drawing.h"

namespace tessaline {

// The corner opposite `start` of the square whose side is the larger of the
// box from `start` to `to`, on the side of `start` the drag went to (right
// and down where it went straight up, down, left or right). The square's
// corner is kept inside the 32-bit range by shrinking the square.
PixelPoint SquareCorner(PixelPoint start, PixelPoint to);

// The end of the line from `start` nearest in direction to `to` that runs
// at 0, 45 or 90 degrees: the one whose angle is nearest to the drag's.
// Horizontal and vertical lines keep the drag's length along their axis;
// a diagonal one takes the longer of the drag's two (as SquareCorner).
PixelPoint SnapLineEnd(PixelPoint start, PixelPoint to);

}  // namespace tessaline
