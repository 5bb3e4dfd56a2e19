#pragma once
// How "Get Picture From File" asks the user for a file. The window holds a
// PictureFileChooser so that tests can answer in place of the modal dialog.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace tessaline {

// The full name of the file the user chose; empty when the user cancelled.
using PictureFileChooser = std::function<std::optional<QString>(QWidget* parent)>;

// The dialog's list of file types, in the order shown; the first is chosen
// when the dialog opens.
QStringList PictureFileFilters();

// The platform's file-open dialog with its default settings and the
// picture file types.
std::optional<QString> ChoosePictureFileWithDialog(QWidget* parent);

}  // namespace tessaline
