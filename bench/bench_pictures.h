#pragma once
// Pictures for the benchmarks.

#include <cstdint>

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

}  // namespace tessaline::bench
