#pragma once
// Edit > Statement Options: the graphic variable the DIMGROB_P statement
// names and the ICON statement's name. The window holds a chooser so that
// tests can answer in place of the dialog.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace tessaline {

struct StatementNames {
  QString graphic = QStringLiteral("G?");
  QString icon = QStringLiteral("name");
  friend bool operator==(const StatementNames&, const StatementNames&) = default;
};

// The names chosen; nothing when the user cancelled.
using StatementOptionsChooser =
    std::function<std::optional<StatementNames>(QWidget* parent, const StatementNames& current)>;

// A small dialog: the graphic variable from a list (G?, G0 to G9) and the
// ICON name in a box that takes letters and digits only.
std::optional<StatementNames> ChooseStatementOptionsWithDialog(QWidget* parent, const StatementNames& current);

}  // namespace tessaline
