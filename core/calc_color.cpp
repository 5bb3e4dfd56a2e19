#include "core/calc_color.h"

// The conversions are constexpr and live in the header; these checks keep the
// worked values in front of anyone who edits them.
namespace tessaline {
static_assert(ColorToCalcColor(0xFFFFFF, TransparentMarker) == 0x7FFF);
static_assert(ColorToCalcColor(TransparentMarker, TransparentMarker) == kCalcTransparent);
static_assert(CalcColorToColor(0x7C00) == 0x0000FF);
static_assert(CalcColorToColor(0x8000) == TransparentMarker);
}  // namespace tessaline
