#pragma once
// The grey and white checkerboard that stands for transparent pixels, in the
// picture's view and in the animation preview alike, so that both show
// transparency the same way.

#include <QRgb>

namespace tessaline {

// Squares of 8 screen pixels, fixed to the widget, so the pattern runs on
// across neighbouring pixels whatever the zoom.
inline constexpr int kCheckerSquare = 8;
inline constexpr QRgb kCheckerLight = 0xFFFFFFFFu;
inline constexpr QRgb kCheckerDark = 0xFFC8C8C8u;

inline QRgb Checker(int x, int y) { return ((x / kCheckerSquare + y / kCheckerSquare) & 1) ? kCheckerDark : kCheckerLight; }

}  // namespace tessaline
