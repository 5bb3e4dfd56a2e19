#pragma once
// The Select tool's arithmetic and pixel work, free of any window: the
// rectangle a drag covers, where a selection may go, and copying, pasting
// and filling rectangles of a Picture.
//
// A selection is a PixelRect (right and bottom exclusive). While its pixels
// float they are a Picture of their own placed at a point that may lie
// partly outside the edited picture; whatever lies outside is cut off when
// they are pasted.

#include <cstdint>
#include <vector>

#include "core/color.h"
#include "core/drawing.h"
#include "core/picture.h"

namespace tessaline {

// A dragged rectangle is RectBetween (drawing.h): both end pixels in it,
// whichever way the drag went.

// The part of `a` that lies in `b`; an empty rectangle when none does.
PixelRect Intersect(const PixelRect& a, const PixelRect& b);

// The part of `rect` inside a picture of width x height.
PixelRect ClipToPicture(const PixelRect& rect, std::int32_t width, std::int32_t height);

bool RectContains(const PixelRect& rect, PixelPoint p);

// `rect` placed with its top-left corner at `at`, its size kept.
PixelRect RectAt(const PixelRect& rect, PixelPoint at);

// Where floating pixels of width x height placed at `at` may go: at least
// one of their columns and one of their rows stay over a picture of
// pictureWidth x pictureHeight, so they can always be seen and taken back,
// and their corners stay far inside the 32-bit range however long an arrow
// key is held.
PixelPoint KeepOverlapping(PixelPoint at, std::int32_t width, std::int32_t height, std::int32_t pictureWidth,
                           std::int32_t pictureHeight);

// The arrow keys move a selection by one pixel, or with Shift by eight.
inline constexpr std::int32_t kLargeArrowStep = 8;
enum class Direction { kLeft, kRight, kUp, kDown };
PixelPoint ArrowStep(Direction direction, bool large);

// The rectangle of width x height about the centre (centreX2 / 2,
// centreY2 / 2), given doubled so that it stays whole (left + right, top +
// bottom), rounded toward the top left when it falls between two pixels.
// Kept from the lift on, the centre brings floating pixels turned four
// times back to where they were.
PixelRect RectAboutCentre(std::int64_t centreX2, std::int64_t centreY2, std::int32_t width, std::int32_t height);
// The same about the centre of `old`.
PixelRect CentredRect(const PixelRect& old, std::int32_t width, std::int32_t height);

// A new Picture holding the pixels of `rect` that lie in `picture` (its size
// that of the clipped rectangle; an empty Picture when none do). The result
// has no listener and no recorder.
Picture CopyArea(const Picture& picture, const PixelRect& rect);

// Writes `source` into `target` with its top-left pixel at `at`; what falls
// outside `target` is cut off. One notice a row.
void PasteAt(Picture& target, const Picture& source, PixelPoint at);

// Sets the pixels of `rect` that lie in the picture to `color` (resolved as
// SetPixel resolves it). One notice a row.
void FillArea(Picture& picture, const PixelRect& rect, ColorValue color);

// The picture as RGBA bytes, four a pixel, row by row: pixels of
// `transparentColor` get alpha 0 (and their own colour), all others 255.
std::vector<std::uint8_t> RgbaBytes(const Picture& picture, ColorValue transparentColor);

}  // namespace tessaline
