/*
 * Runs a modal dialog that edits the two names used in statements and returns them, or nothing
 * when it is cancelled. The widgets belong to the dialog on the stack, so the names are read
 * before it goes out of scope.
 */
#include "ui/dialogs/statement_options.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace tessaline {

std::optional<StatementNames> ChooseStatementOptionsWithDialog(QWidget* parent, const StatementNames& current) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QObject::tr("Statement Options"));
  auto* graphic = new QComboBox(&dialog);
  graphic->addItem(QStringLiteral("G?"));
  for (int n = 0; n <= 9; ++n) graphic->addItem(QStringLiteral("G%1").arg(n));
  // The list is not editable, so a name that is not in it changes nothing and the first entry,
  // "G?", stays selected.
  graphic->setCurrentText(current.graphic);
  auto* icon = new QLineEdit(current.icon, &dialog);
  // The validator refuses other characters and a 33rd one as they are typed. Empty text counts as
  // unfinished, not invalid, so the box can be cleared although hasAcceptableInput() is then
  // false.
  icon->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9]{1,32}")), icon));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // An empty name is no name: OK waits for one.
  QObject::connect(icon, &QLineEdit::textChanged, &dialog, [buttons, icon] {
    buttons->button(QDialogButtonBox::Ok)->setEnabled(icon->hasAcceptableInput());
  });
  auto* form = new QFormLayout(&dialog);
  form->addRow(QObject::tr("DIMGROB_P graphic variable:"), graphic);
  form->addRow(QObject::tr("ICON name:"), icon);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return StatementNames{graphic->currentText(), icon->text()};
}

}  // namespace tessaline
