#pragma once
// The colour a reader gives the transparent pixels of a file that keeps
// transparency apart from colour (PNG, the layered sprite file, GIF).
//
// A Picture marks transparency with a colour. The caller's colour (the
// transparent swatch's) is taken unless a pixel that shows has it; then
// the next one up that none has, so that no such pixel is ever written as
// transparent. Each reader says in its own words when none is left.

#include <bitset>
#include <optional>

#include "core/color.h"

namespace tessaline {

// The colours of the pixels that show, one bit each (2 MB: keep it on the
// heap).
using UsedColors = std::bitset<1 << 24>;

// `preferred` (its colour, without the top byte) unless it is used, else
// the next free one up, wrapping past white to black; empty when every
// colour is used.
inline std::optional<ColorValue> UnusedColor(const UsedColors& used, ColorValue preferred) {
  for (ColorValue step = 0; step < (ColorValue{1} << 24); ++step) {
    const ColorValue candidate = (preferred + step) & kRgbMask;
    if (!used.test(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tessaline
