/*
 * Builds a dialog of two spin boxes and nine mutually exclusive buttons, and reads the answer
 * straight from those widgets. Each button's id in the group is the anchor's number, so Choice
 * needs no state of its own. ChooseCanvasSizeWithDialog runs the dialog and passes the choice on
 * only when it was accepted.
 */
#include "ui/dialogs/canvas_size_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "core/picture.h"
#include "core/transforms.h"

namespace tessaline {

CanvasSizeDialog::CanvasSizeDialog(std::int32_t width, std::int32_t height, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Canvas Size"));
  auto sizeBox = [this](std::int32_t value, const QString& name) {
    auto* box = new QSpinBox(this);
    // The range comes before the value: a spin box starts with 0 to 99, so a width of 640 set
    // first would be cut to 99.
    box->setRange(1, Picture::kMaxSide);
    box->setValue(value);
    box->setSuffix(tr(" px"));
    box->setObjectName(name);
    return box;
  };
  WidthBox = sizeBox(width, QStringLiteral("CanvasWidth"));
  HeightBox = sizeBox(height, QStringLiteral("CanvasHeight"));

  // Each button points to where the old picture goes; the centre is a dot.
  static const char* const kArrows[9] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u2022",
                                         "\u2192", "\u2199", "\u2193", "\u2198"};
  // QT_TR_NOOP only marks the names for translation; tr looks them up when each button is made.
  static const char* const kNames[9] = {
      QT_TR_NOOP("Top left"), QT_TR_NOOP("Top"),         QT_TR_NOOP("Top right"), QT_TR_NOOP("Left"),
      QT_TR_NOOP("Centre"),   QT_TR_NOOP("Right"),       QT_TR_NOOP("Bottom left"), QT_TR_NOOP("Bottom"),
      QT_TR_NOOP("Bottom right")};
  auto* grid = new QGridLayout;
  grid->setSpacing(2);
  Anchors = new QButtonGroup(this);
  Anchors->setExclusive(true);
  // The tables and button ids run from 0 to 8 in the anchors' order, so a change to that enum must
  // be matched here.
  static_assert(static_cast<int>(Anchor::kBottomRight) == 8);
  for (int place = 0; place < 9; ++place) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromUtf8(kArrows[place]));
    button->setCheckable(true);
    button->setFixedSize(28, 28);
    button->setToolTip(tr(kNames[place]));
    button->setAccessibleName(tr(kNames[place]));
    Anchors->addButton(button, place);
    // Place 5, for example, lands in row 1, column 2: the right arrow, named Right.
    grid->addWidget(button, place / 3, place % 3);
  }
  // An exclusive group keeps one button checked from here on, so checkedId in Choice does not
  // return -1.
  Anchors->button(static_cast<int>(Anchor::kCenter))->setChecked(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout(this);
  form->addRow(tr("&Width:"), WidthBox);
  form->addRow(tr("&Height:"), HeightBox);
  form->addRow(tr("Anchor:"), grid);
  form->addRow(new QLabel(tr("New pixels take the transparent swatch's colour; a smaller canvas crops."), this));
  form->addRow(buttons);
}

CanvasSizeChoice CanvasSizeDialog::Choice() const {
  return CanvasSizeChoice{WidthBox->value(), HeightBox->value(), Anchors->checkedId()};
}

std::optional<CanvasSizeChoice> ChooseCanvasSizeWithDialog(QWidget* parent, std::int32_t width, std::int32_t height) {
  // A side of 0 starts at 1, the smallest size the boxes allow.
  CanvasSizeDialog dialog(std::max(width, 1), std::max(height, 1), parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace tessaline
