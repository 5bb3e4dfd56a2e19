#pragma once
// Pictures for the benchmarks.

#include <cstdint>
#include <vector>

#include "core/picture.h"

namespace tessaline::bench {

// A w x h picture of pseudo-random colours (a fixed seed, so runs compare).
inline Picture RandomPicture(int w, int h, std::uint32_t seed = 12345) {
  Picture p;
  p.SetWidth(w);
  p.SetHeight(h);
  std::vector<ColorValue> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (auto& c : pixels) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    c = seed & kRgbMask;
  }
  p.Replace(w, h, std::move(pixels));
  return p;
}

// Horizontal bands of eight colours with a diagonal stroke, some of it
// transparent (the marker colour): the kind of picture an icon is.
inline Picture FlatPicture(int w, int h) {
  const ColorValue colors[] = {0x000080, 0x008000, 0x008080, 0x800000,
                               0x800080, 0x808000, kWhite,   TransparentMarker};
  Picture p;
  p.SetWidth(w);
  p.SetHeight(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.SetPixel(x, y, (x + y) % 23 < 3 ? kBlack : colors[y * 8 / h]);
  return p;
}

// A sprite's cel: diagonal bands of a few colours that move with the frame
// and the layer, a third of them transparent (the marker colour); the
// bottom layer's all opaque when `opaqueBottom`.
inline Picture SpriteCelPicture(int side, int frame, int layer, bool opaqueBottom) {
  std::vector<ColorValue> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  const ColorValue colors[] = {0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000};
  const bool clears = layer > 0 || !opaqueBottom;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int band = (x + y + frame * 3 + layer * 7) / 9;
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
          clears && (band + layer) % 3 == 0 ? TransparentMarker : colors[band % 6];
    }
  }
  Picture picture;
  picture.Replace(side, side, std::move(pixels));
  return picture;
}

}  // namespace tessaline::bench
