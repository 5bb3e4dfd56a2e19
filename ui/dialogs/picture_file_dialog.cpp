#include "ui/dialogs/picture_file_dialog.h"

#include <QFileDialog>

namespace tessaline {

QStringList PictureFileFilters() {
  // What loads: BMP and PNG files (told apart by content, so a file with
  // another name loads too when it is one of them).
  return {
      QStringLiteral("Pictures (*.bmp *.png)"),
      QStringLiteral("Bitmaps (*.bmp)"),
      QStringLiteral("PNG images (*.png)"),
      QStringLiteral("All files (*)"),
  };
}

std::optional<QString> ChoosePictureFileWithDialog(QWidget* parent) {
  const QString path =
      QFileDialog::getOpenFileName(parent, QString(), QString(), PictureFileFilters().join(QStringLiteral(";;")));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace tessaline
