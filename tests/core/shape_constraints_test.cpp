#include "core/shape_constraints.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace tessaline {
namespace {

std::string Show(PixelPoint p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

struct Case {
  PixelPoint start, to, expected;
};

TEST(ShapeConstraints, SquareTakesTheLargerSideTowardsTheDrag) {
  const Case cases[] = {
      {{0, 0}, {5, 2}, {5, 5}},      {{0, 0}, {2, 5}, {5, 5}},      {{10, 10}, {4, 12}, {4, 16}},
      {{10, 10}, {13, 3}, {17, 3}},  {{10, 10}, {7, 8}, {7, 7}},    {{3, 3}, {3, 3}, {3, 3}},
      // Straight along an axis: the square goes right or down of it.
      {{3, 3}, {3, 0}, {6, 0}},      {{3, 3}, {0, 3}, {0, 6}},      {{3, 3}, {8, 3}, {8, 8}},
      {{-4, -4}, {-9, -1}, {-9, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(SquareCorner(c.start, c.to)), Show(c.expected)) << Show(c.start) << " to " << Show(c.to);
  }
}

TEST(ShapeConstraints, LineSnapsToTheNearestOfEightDirections) {
  const Case cases[] = {
      // Below 22.5 degrees: along the axis, keeping that axis's length.
      {{0, 0}, {10, 4}, {10, 0}},
      {{0, 0}, {-10, 4}, {-10, 0}},
      {{0, 0}, {4, -10}, {0, -10}},
      {{0, 0}, {-4, 10}, {0, 10}},
      {{5, 5}, {5, 9}, {5, 9}},
      // Above it: the diagonal, as long as the longer side.
      {{0, 0}, {10, 5}, {10, 10}},
      {{0, 0}, {5, 10}, {10, 10}},
      {{0, 0}, {-10, 6}, {-10, 10}},
      {{0, 0}, {7, -7}, {7, -7}},
      {{2, 2}, {-4, -1}, {-4, -4}},
      // Either side of tan(22.5) = 0.41421...: 41/100 and 42/100.
      {{0, 0}, {100, 41}, {100, 0}},
      {{0, 0}, {100, 42}, {100, 100}},
      {{0, 0}, {41, 100}, {0, 100}},
      {{0, 0}, {42, -100}, {100, -100}},
      {{6, 6}, {6, 6}, {6, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(SnapLineEnd(c.start, c.to)), Show(c.expected)) << Show(c.start) << " to " << Show(c.to);
  }
}

TEST(ShapeConstraints, TheCornerStaysInTheCoordinateRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // The square shrinks to what the range holds on its tighter side.
  EXPECT_EQ(Show(SquareCorner({kMax - 3, 0}, {kMax, 100})), Show({kMax, 3}));
  EXPECT_EQ(Show(SquareCorner({kMin, kMin}, {kMax, kMax})), Show({kMax, kMax}));
  EXPECT_EQ(Show(SquareCorner({kMax, kMax}, {kMin, kMin})), Show({kMin, kMin}));
  EXPECT_EQ(Show(SnapLineEnd({0, kMin + 2}, {4, kMin})), Show({2, kMin}));
}

}  // namespace
}  // namespace tessaline
