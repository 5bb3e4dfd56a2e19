#pragma once
// How a picture looks on the calculator.
//
// The calculator keeps five bits per channel, so a picture sent to it shows
// each colour with the low three bits of every channel dropped and the five
// left widened back to eight (calc_color.h). The editor can show the picture
// that way; doing the arithmetic for every pixel of every repaint would be
// wasted work, so the 32768 opaque calculator colours are looked up in a
// table built once, at compile time, and a pixel costs its index and one
// load.
//
// Transparency is not part of the mapping: every colour, the transparent
// swatch's included, maps to the opaque colour the calculator would show
// for its channels. A view that draws transparent pixels its own way tests
// for them before mapping.

#include <array>
#include <cstddef>
#include <span>

#include "core/calc_color.h"
#include "core/color.h"

namespace tessaline {

inline constexpr std::size_t kOpaqueCalcColorCount = 0x8000;

// For each opaque calculator colour c (0 to 0x7FFF), CalcColorToColor(c).
extern const std::array<ColorValue, kOpaqueCalcColorCount> kCalcColorView;

// The colour the calculator shows for `color`: the same as
// CalcColorToColor(ColorToCalcColor(color, t)) for any t other than color.
// The top byte of `color` is ignored; the result has none.
inline ColorValue CalcAppearance(ColorValue color) { return kCalcColorView[OpaqueCalcColor(color)]; }

// The colour the calculator shows that is nearest to `color`, channel by
// channel (where two are as near, the darker): painting with it, what is
// painted is what the calculator shows. CalcAppearance keeps a colour's top
// five bits instead, which may be up to a step further off. The top byte is
// ignored; the result has none.
ColorValue NearestCalcShownColor(ColorValue color);

// Maps `from` into `to` pixel by pixel; `to` must be at least as long as
// `from` and may be the same memory (an in-place mapping).
void MapToCalcAppearance(std::span<const ColorValue> from, std::span<ColorValue> to);

}  // namespace tessaline
