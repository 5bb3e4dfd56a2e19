#include "ui/picture_file_dialog.h"

#include <QFileDialog>

namespace tessaline {

QStringList PictureFileFilters() {
  // Only bitmap files load; the other kinds are offered and then refused
  // by the loader with its own message.
  return {
      QStringLiteral("All (*.bmp *.ico *.emf *.wmf)"),
      QStringLiteral("Bitmaps (*.bmp)"),
      QStringLiteral("Icons (*.ico)"),
      QStringLiteral("Enhanced Metafiles (*.emf)"),
      QStringLiteral("Metafiles (*.wmf)"),
  };
}

std::optional<QString> ChoosePictureFileWithDialog(QWidget* parent) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QString(), QString(), PictureFileFilters().join(QStringLiteral(";;")));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace tessaline
