#pragma once
// How a swatch asks the user for a new colour. The window holds a
// ColorPicker so that tests can answer in place of the modal dialog.

#include <functional>
#include <optional>

#include "core/color.h"

class QWidget;

namespace tessaline {

// The colour the user chose, starting from `initial`; empty when the user
// cancelled.
using ColorPicker = std::function<std::optional<ColorValue>(ColorValue initial, QWidget* parent)>;

// The platform's colour dialog with its default settings, `initial`
// preselected (a system colour as the colour it stands for).
std::optional<ColorValue> PickColorWithDialog(ColorValue initial, QWidget* parent);

}  // namespace tessaline
