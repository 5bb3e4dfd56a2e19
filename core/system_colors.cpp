#include "core/system_colors.h"

#include <array>

namespace tessaline {
namespace {

// A light desktop palette, by system colour number.
constexpr std::array<ColorValue, kSystemColorCount> kSystemColors = {
    0xC8C8C8,  //  0 scroll bar
    0x6B4A2E,  //  1 desktop background
    0xD1B499,  //  2 active caption
    0xDBCDBF,  //  3 inactive caption
    0xF0F0F0,  //  4 menu
    0xFFFFFF,  //  5 window background
    0x646464,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0x000000,  //  9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlighted text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey (disabled) text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 dark 3-D shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xE1FFFF,  // 24 tooltip background
    0x000000,  // 25 (not assigned)
    0xCC6600,  // 26 hot-tracked item
    0xEAD1B9,  // 27 active caption gradient
    0xF2E4D7,  // 28 inactive caption gradient
    0xFF9933,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

}  // namespace

ColorValue ResolveFlaggedColor(ColorValue value) {
  if (value & kSystemColorFlag) {
    const unsigned number = value & 0xFFu;
    return number < kSystemColors.size() ? kSystemColors[number] : kBlack;
  }
  return value & kRgbMask;
}

}  // namespace tessaline
