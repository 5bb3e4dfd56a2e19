#include "ui/color_picker.h"

#include <QColor>
#include <QColorDialog>

#include "core/system_colors.h"

namespace tessaline {

std::optional<ColorValue> PickColorWithDialog(ColorValue initial, QWidget* parent) {
  const ColorValue shown = ResolveColor(initial);
  const QColor chosen = QColorDialog::getColor(QColor(RedOf(shown), GreenOf(shown), BlueOf(shown)), parent);
  if (!chosen.isValid()) return std::nullopt;
  return RgbToColor(static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                    static_cast<std::uint8_t>(chosen.blue()));
}

}  // namespace tessaline
