#pragma once
// The names a statement carries: the graphic variable of DIMGROB_P ("G?"
// for the user to fill in, or G0 to G9) and the ICON's name.

#include <string_view>

namespace tessaline {

inline bool IsGraphicName(std::string_view name) {
  return name.size() == 2 && name[0] == 'G' && (name[1] == '?' || (name[1] >= '0' && name[1] <= '9'));
}

// Letters and digits only, 1 to 32 of them.
inline bool IsIconName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (const char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit) return false;
  }
  return true;
}

}  // namespace tessaline
