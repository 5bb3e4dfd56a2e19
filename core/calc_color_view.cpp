/*
 * Holds two tables worked out by the compiler: one turns an opaque five-bit-per-channel index into
 * a full colour, the other turns a channel byte into the nearest displayable one.
 * MapToCalcAppearance reads the first and so drops low bits; NearestCalcShownColor reads the
 * second once per channel.
 */
#include "core/calc_color_view.h"

#include <cassert>

namespace tessaline {
namespace {

constexpr std::array<ColorValue, kOpaqueCalcColorCount> MakeCalcColorView() {
  std::array<ColorValue, kOpaqueCalcColorCount> table{};
  for (std::size_t calc = 0; calc < table.size(); ++calc) table[calc] = CalcColorToColor(static_cast<CalcColor>(calc));
  return table;
}

}  // namespace

// constinit: the table is part of the program image, never built at start-up.
constinit const std::array<ColorValue, kOpaqueCalcColorCount> kCalcColorView = MakeCalcColorView();

namespace {

// For each 8-bit channel value, the nearest widened 5-bit one.
constexpr std::array<std::uint8_t, 256> NearestShownChannels() {
  std::array<std::uint8_t, 256> nearest{};
  for (unsigned v = 0; v < 256; ++v) {
    unsigned best = 0;
    for (unsigned c5 = 1; c5 < 32; ++c5) {
      const unsigned shown = Widen5To8(c5);
      const unsigned bestShown = Widen5To8(best);
      const unsigned distance = shown > v ? shown - v : v - shown;
      const unsigned bestDistance = bestShown > v ? bestShown - v : v - bestShown;
      // Strictly less, so a tie keeps the lower value: 4 is as far from 0 as from 8 and gives 0,
      // while 7 gives 8.
      if (distance < bestDistance) best = c5;
    }
    nearest[v] = static_cast<std::uint8_t>(Widen5To8(best));
  }
  return nearest;
}

constexpr std::array<std::uint8_t, 256> kNearestShownChannel = NearestShownChannels();

}  // namespace

ColorValue NearestCalcShownColor(ColorValue color) {
  return RgbToColor(kNearestShownChannel[RedOf(color)], kNearestShownChannel[GreenOf(color)],
                    kNearestShownChannel[BlueOf(color)]);
}

void MapToCalcAppearance(std::span<const ColorValue> from, std::span<ColorValue> to) {
  assert(to.size() >= from.size());
  const ColorValue* in = from.data();
  ColorValue* out = to.data();
  // Each pixel is read before its own index is written, which is what lets both spans be the same
  // memory.
  for (std::size_t i = 0, n = from.size(); i < n; ++i) out[i] = kCalcColorView[OpaqueCalcColor(in[i])];
}

}  // namespace tessaline
