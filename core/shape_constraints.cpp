#include "core/shape_constraints.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace tessaline {

PixelPoint SquareCorner(PixelPoint start, PixelPoint to) {
  const std::int64_t dx = std::int64_t{to.x} - start.x;
  const std::int64_t dy = std::int64_t{to.y} - start.y;
  const std::int64_t stepX = dx < 0 ? -1 : 1;
  const std::int64_t stepY = dy < 0 ? -1 : 1;
  // How far each way the 32-bit range reaches from the start.
  auto room = [](std::int32_t from, std::int64_t step) {
    return step > 0 ? std::int64_t{std::numeric_limits<std::int32_t>::max()} - from
                    : std::int64_t{from} - std::numeric_limits<std::int32_t>::min();
  };
  const std::int64_t side =
      std::min({std::max(std::abs(dx), std::abs(dy)), room(start.x, stepX), room(start.y, stepY)});
  return {static_cast<std::int32_t>(start.x + stepX * side), static_cast<std::int32_t>(start.y + stepY * side)};
}

PixelPoint SnapLineEnd(PixelPoint start, PixelPoint to) {
  const double across = std::abs(static_cast<double>(to.x) - start.x);
  const double down = std::abs(static_cast<double>(to.y) - start.y);
  // Half of 45 degrees is the border between a diagonal and an axis; no
  // whole-pixel drag lies on it, its tangent being irrational.
  constexpr double kTan22_5 = 0.41421356237309503;
  if (down < across * kTan22_5) return {to.x, start.y};
  if (across < down * kTan22_5) return {start.x, to.y};
  return SquareCorner(start, to);
}

}  // namespace tessaline
