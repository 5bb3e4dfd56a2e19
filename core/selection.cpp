/*
 * Works out where a selection lies, and copies, pastes and fills the pixels under it. CopyArea,
 * PasteAt and FillArea cut their rectangle to the picture with ClipToPicture, return when nothing
 * is left, and then go row by row, so the pointer arithmetic in their loops stays inside the rows.
 * The placing functions work on coordinates alone and may give points outside the picture. Nothing
 * is kept between calls.
 */
#include "core/selection.h"

#include <algorithm>
#include <cstddef>

#include "core/system_colors.h"

namespace tessaline {

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  // Rectangles that miss each other leave the edges crossed: columns 0 to 4 against 6 to 9 give
  // left 6 and right 4. Such a result is replaced by the plain empty rectangle, so callers need
  // not handle crossed edges.
  const PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
  return r.IsEmpty() ? PixelRect{} : r;
}

PixelRect ClipToPicture(const PixelRect& rect, std::int32_t width, std::int32_t height) {
  return Intersect(rect, PixelRect{0, 0, width, height});
}

bool RectContains(const PixelRect& rect, PixelPoint p) {
  return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom;
}

PixelRect RectAt(const PixelRect& rect, PixelPoint at) {
  return PixelRect{at.x, at.y, at.x + (rect.right - rect.left), at.y + (rect.bottom - rect.top)};
}

PixelPoint KeepOverlapping(PixelPoint at, std::int32_t width, std::int32_t height, std::int32_t pictureWidth,
                           std::int32_t pictureHeight) {
  // Both sides are at most Picture::kMaxSide, so these bounds cannot
  // overflow; a lower bound above the upper one (an empty side) gives 0.
  auto keep = [](std::int32_t v, std::int32_t side, std::int32_t pictureSide) {
    // A side of 10 over a picture side of 100 may start anywhere from -9, where its last pixel
    // covers pixel 0, to 99, where its first pixel covers the last one.
    const std::int32_t low = 1 - std::max(side, 1);
    const std::int32_t high = std::max(pictureSide - 1, 0);
    return std::clamp(v, std::min(low, high), high);
  };
  return PixelPoint{keep(at.x, width, pictureWidth), keep(at.y, height, pictureHeight)};
}

PixelPoint ArrowStep(Direction direction, bool large) {
  const std::int32_t step = large ? kLargeArrowStep : 1;
  switch (direction) {
    case Direction::kLeft: return PixelPoint{-step, 0};
    case Direction::kRight: return PixelPoint{step, 0};
    case Direction::kUp: return PixelPoint{0, -step};
    case Direction::kDown: return PixelPoint{0, step};
  }
  return PixelPoint{};
}

PixelRect RectAboutCentre(std::int64_t centreX2, std::int64_t centreY2, std::int32_t width, std::int32_t height) {
  // The floor division rounds toward the top left on either side of zero.
  auto start = [](std::int64_t centre2, std::int64_t side) {
    // Plain division would round -3 / 2 to -1; this gives -2, just as 3 gives 1, so the rounding
    // keeps its direction across zero.
    const std::int64_t twice = centre2 - side;
    return static_cast<std::int32_t>(twice >= 0 ? twice / 2 : -((-twice + 1) / 2));
  };
  const std::int32_t left = start(centreX2, width);
  const std::int32_t top = start(centreY2, height);
  return PixelRect{left, top, left + width, top + height};
}

// Rounding adds up when each turn takes its centre from the last rectangle: 3 x 2 at (0, 0)
// becomes 2 x 3 at (0, -1), and turned back from there it lands at (-1, -1).
PixelRect CentredRect(const PixelRect& old, std::int32_t width, std::int32_t height) {
  return RectAboutCentre(std::int64_t{old.left} + old.right, std::int64_t{old.top} + old.bottom, width, height);
}

Picture CopyArea(const Picture& picture, const PixelRect& rect) {
  Picture area;
  const PixelRect r = ClipToPicture(rect, picture.GetWidth(), picture.GetHeight());
  if (r.IsEmpty() || picture.IsEmpty()) return area;
  const std::int32_t w = r.right - r.left;
  std::vector<ColorValue> pixels;
  pixels.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(r.bottom - r.top));
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    const ColorValue* row = picture.Row(y) + r.left;
    pixels.insert(pixels.end(), row, row + w);
  }
  area.Replace(w, r.bottom - r.top, std::move(pixels));
  return area;
}

void PasteAt(Picture& target, const Picture& source, PixelPoint at) {
  if (source.IsEmpty() || target.IsEmpty()) return;
  const PixelRect placed = RectAt(PixelRect{0, 0, source.GetWidth(), source.GetHeight()}, at);
  const PixelRect r = ClipToPicture(placed, target.GetWidth(), target.GetHeight());
  if (r.IsEmpty()) return;
  for (std::int32_t y = r.top; y < r.bottom; ++y) {
    // With at.x at -3 the clipped left edge is 0, so the copy starts 3 pixels into the source row.
    const ColorValue* row = source.Row(y - at.y) + (r.left - at.x);
    target.WriteRun(r.left, y, row, r.right - r.left);
  }
}

void FillArea(Picture& picture, const PixelRect& rect, ColorValue color) {
  const PixelRect r = ClipToPicture(rect, picture.GetWidth(), picture.GetHeight());
  if (r.IsEmpty() || picture.IsEmpty()) return;
  // One row of the resolved colour is built here and written again for each y.
  const std::vector<ColorValue> row(static_cast<std::size_t>(r.right - r.left), ResolveColor(color));
  for (std::int32_t y = r.top; y < r.bottom; ++y) picture.WriteRun(r.left, y, row.data(), r.right - r.left);
}

std::vector<std::uint8_t> RgbaBytes(const Picture& picture, ColorValue transparentColor) {
  std::vector<std::uint8_t> bytes;
  if (picture.IsEmpty()) return bytes;
  bytes.reserve(picture.Pixels().size() * 4);
  for (const ColorValue c : picture.Pixels()) {
    bytes.push_back(RedOf(c));
    bytes.push_back(GreenOf(c));
    bytes.push_back(BlueOf(c));
    // The whole value is compared, so a flag above the colour channels counts too.
    bytes.push_back(c == transparentColor ? 0 : 255);
  }
  return bytes;
}

}  // namespace tessaline
