/*
 * Asks for a colour in Qt's modal dialog and converts the answer to a ColorValue; cancelling
 * yields an invalid QColor, which becomes an empty result.
 */
#include "ui/color_picker.h"

#include <QColor>
#include <QColorDialog>

#include "ui/qt_color.h"

namespace tessaline {

std::optional<ColorValue> PickColorWithDialog(ColorValue initial, QWidget* parent) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent);
  if (!chosen.isValid()) return std::nullopt;
  return RgbToColor(static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                    static_cast<std::uint8_t>(chosen.blue()));
}

}  // namespace tessaline
