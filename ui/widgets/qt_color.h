#pragma once
// The one crossing from ColorValue (0x00BBGGRR, or a system colour with the
// top bit set) to Qt's colours. Kept explicit so that a ColorValue is never
// handed to Qt as if it were a QRgb (0xAARRGGBB): the channels run the
// other way round.

#include <QColor>
#include <QRgb>

#include "core/color.h"
#include "core/system_colors.h"

namespace tessaline {

// An opaque QRgb of the colour as the Picture stores it (system colours
// resolved).
inline QRgb ToQRgb(ColorValue value) {
  const ColorValue c = ResolveColor(value);
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}

inline QColor ToQColor(ColorValue value) { return QColor::fromRgb(ToQRgb(value)); }

// The same for a pixel as the Picture stores it, in the views' drawing
// loops: stored pixels have a zero top byte (the Picture resolves system
// colours on the way in), so only the channels need turning round.
inline QRgb StoredToQRgb(ColorValue c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

}  // namespace tessaline
