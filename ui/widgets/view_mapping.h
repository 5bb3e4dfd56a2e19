#pragma once
// The arithmetic between the view and the picture, in one place and free of
// widgets so that it can be tested on its own.
//
// Two mappings meet here. The mouse handlers divide a view position by the
// zoom (truncating toward zero, so positions less than one zoom step left of
// or above the view still land on column or row 0). The drawing stretches
// the Picture to the view's own size, which after a file import need not be
// the Picture's size times the zoom: screen position s of a view side V
// shows picture position s * P / V of the picture side P, each screen pixel
// exactly one picture pixel, no blending. With V = P * zoom both agree.

#include <Qt>
#include <cstdint>

namespace tessaline {

// The picture column (row) under view position v at the given zoom.
constexpr std::int32_t ViewToPixel(std::int32_t v, std::int32_t zoom) { return v / zoom; }

// Zooming about the cursor: the scroll position (of one axis) after the
// zoom goes from oldZoom to newZoom, such that the picture pixel under the
// cursor stays under it. `scroll` is the scroll position before, `cursor`
// the cursor's place in the scroll area's viewport.
constexpr std::int64_t ScrollKeepingPixel(std::int64_t scroll, std::int64_t cursor, std::int32_t oldZoom,
                                          std::int32_t newZoom) {
  const std::int64_t view = scroll + cursor;
  // view / oldZoom is the pixel under the cursor; floor(view * new / old)
  // lies in the same pixel at the new zoom.
  return view * newZoom / oldZoom - cursor;
}

// The pen a mouse button paints with and picks colours for: 0 left,
// 1 right, 2 middle; -1 for any other button.
constexpr int PenIndexFor(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::RightButton: return 1;
    case Qt::MiddleButton: return 2;
    default: return -1;
  }
}

// The picture position shown at screen position s (0 <= s < viewSide) when
// pictureSide picture pixels are stretched over viewSide screen pixels.
constexpr std::int32_t StretchedPixel(std::int32_t s, std::int32_t viewSide, std::int32_t pictureSide) {
  return static_cast<std::int32_t>(std::int64_t{s} * pictureSide / viewSide);
}

// The screen span [first, last) that shows picture positions [from, to):
// the inverse of StretchedPixel. Empty when the picture pixel is narrower
// than a screen pixel and no screen pixel picked it.
struct ViewSpan {
  std::int32_t first = 0;
  std::int32_t last = 0;
};
constexpr ViewSpan StretchedSpan(std::int32_t from, std::int32_t to, std::int32_t viewSide,
                                 std::int32_t pictureSide) {
  // The first s with s * P / V >= p is ceil(p * V / P).
  auto firstShowing = [&](std::int64_t p) {
    return static_cast<std::int32_t>((p * viewSide + pictureSide - 1) / pictureSide);
  };
  return ViewSpan{firstShowing(from), firstShowing(to)};
}

}  // namespace tessaline
