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

void MapToCalcAppearance(std::span<const ColorValue> from, std::span<ColorValue> to) {
  assert(to.size() >= from.size());
  const ColorValue* in = from.data();
  ColorValue* out = to.data();
  for (std::size_t i = 0, n = from.size(); i < n; ++i) out[i] = kCalcColorView[OpaqueCalcColor(in[i])];
}

}  // namespace tessaline
