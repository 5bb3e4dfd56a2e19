/*
 * Keeps one colour, picked_, in step across an embedded QColorDialog, a text box and two preview
 * chips. A change in the chooser or the box goes through SetPicked, which updates the other one
 * and leaves the source alone, then redraws the preview. Snapping does not alter picked_; it is
 * applied each time Chosen is read. PickColorForCalculator runs the dialog and reports both the
 * colour and the state of the snap box.
 */
#include "ui/dialogs/color_picker.h"

#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/calc_color.h"
#include "core/calc_color_view.h"
#include "core/color_text.h"
#include "core/system_colors.h"
#include "ui/widgets/qt_color.h"

namespace tessaline {
namespace {

constexpr int kChipSize = 32;

QLabel* NewChip(QWidget* parent, const QString& name) {
  auto* chip = new QLabel(parent);
  chip->setObjectName(name);
  chip->setFixedSize(kChipSize, kChipSize);
  chip->setFrameShape(QFrame::Box);
  // Without this the label would not fill itself with the Window colour that Paint sets.
  chip->setAutoFillBackground(true);
  return chip;
}

void Paint(QLabel* chip, ColorValue color) {
  QPalette palette = chip->palette();
  palette.setColor(QPalette::Window, ToQColor(color));
  chip->setPalette(palette);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Alpha is dropped; only the three 8-bit channels are carried over.
ColorValue FromQColor(const QColor& color) {
  return RgbToColor(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                    static_cast<std::uint8_t>(color.blue()));
}

}  // namespace

// A system colour is resolved to the colour it stands for before masking, so picked_ holds plain
// RGB from the start.
CalcColorDialog::CalcColorDialog(ColorValue initial, bool snap, QWidget* parent)
    : QDialog(parent), picked_(ResolveColor(initial) & kRgbMask) {
  setWindowTitle(tr("Select Color"));

  // The platform's chooser as a part of this dialog: its own buttons give
  // way to ours, and Qt's widget is taken on every system so that it can
  // be embedded.
  picker_ = new QColorDialog(this);
  picker_->setWindowFlags(Qt::Widget);
  picker_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
  picker_->setCurrentColor(ToQColor(picked_));

  code_ = new QLineEdit(this);
  code_->setObjectName(QStringLiteral("CodeBox"));
  code_->setPlaceholderText(tr("#RRGGBB or #XXXX"));
  code_->setMaxLength(64);  // a paste of a page stays a line
  code_->setToolTip(tr("A colour as #RRGGBB, or as the calculator's #XXXX (#0000 to #7FFF)"));
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("Problem"));
  problem_->setWordWrap(true);
  QPalette warning = problem_->palette();
  warning.setColor(QPalette::WindowText, Qt::darkRed);
  problem_->setPalette(warning);

  snap_ = new QCheckBox(tr("S&nap to calculator colours"), this);
  snap_->setToolTip(tr("Rounds the colour to the nearest one the calculator shows, so that what you paint is "
                       "what the calculator shows"));
  snap_->setChecked(snap);

  chosenChip_ = NewChip(this, QStringLiteral("ChosenChip"));
  chosenText_ = new QLabel(this);
  calculatorChip_ = NewChip(this, QStringLiteral("CalculatorChip"));
  calculatorText_ = new QLabel(this);
  chosenText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  calculatorText_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* preview = new QGridLayout;
  preview->addWidget(new QLabel(tr("Chosen:"), this), 0, 0);
  preview->addWidget(chosenChip_, 0, 1);
  preview->addWidget(chosenText_, 0, 2);
  preview->addWidget(new QLabel(tr("On the calculator:"), this), 1, 0);
  preview->addWidget(calculatorChip_, 1, 1);
  preview->addWidget(calculatorText_, 1, 2);
  preview->setColumnStretch(2, 1);

  auto* codeRow = new QFormLayout;
  auto* codeLabel = new QLabel(tr("&Colour:"), this);
  codeLabel->setBuddy(code_);
  codeRow->addRow(codeLabel, code_);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picker_);
  layout->addLayout(codeRow);
  layout->addWidget(problem_);
  layout->addWidget(snap_);
  layout->addLayout(preview);
  layout->addWidget(buttons_);

  connect(picker_, &QColorDialog::currentColorChanged, this, [this](const QColor& color) {
    // Colours that SetPicked itself puts into the chooser are ignored here through updating_; only
    // the user's own changes count.
    if (!updating_ && color.isValid()) SetPicked(FromQColor(color), true, false);
  });
  // The chooser is a dialog itself: its own Escape or Enter would close it
  // alone, leaving this one without it. They close this one instead.
  connect(picker_, &QDialog::finished, this, [this](int result) {
    // A finished dialog has hidden itself, and this one stays open when Enter comes while OK is
    // disabled, so the chooser must be shown again.
    picker_->show();
    if (result != QDialog::Accepted) {
      reject();
    } else if (buttons_->button(QDialogButtonBox::Ok)->isEnabled()) {
      accept();
    }
  });
  // textEdited fires for the user's typing but not for setText, so the text SetPicked writes is
  // not read back as input.
  connect(code_, &QLineEdit::textEdited, this, &CalcColorDialog::ReadCode);
  connect(snap_, &QCheckBox::toggled, this, [this] { ShowPreview(); });

  code_->setText(Text(ColorHexText(picked_)));
  ShowPreview();
}

// Rounding happens on reading, so clearing the box brings back the exact colour picked before.
ColorValue CalcColorDialog::Chosen() const { return snap_->isChecked() ? NearestCalcShownColor(picked_) : picked_; }

ColorValue CalcColorDialog::OnCalculator() const { return CalcAppearance(Chosen()); }

bool CalcColorDialog::Snaps() const { return snap_->isChecked(); }

// The flags name where the colour came from. A typed #FF0000 arrives with fromText set: the
// chooser moves to red and the box keeps the text as typed. A colour from the chooser rewrites the
// box instead, clears any complaint about the old text and enables OK again.
void CalcColorDialog::SetPicked(ColorValue color, bool fromPicker, bool fromText) {
  picked_ = color & kRgbMask;
  if (!fromPicker) {
    // setCurrentColor emits currentColorChanged at once. Unguarded, that would call SetPicked
    // again as if from the chooser and overwrite the text while the user types.
    updating_ = true;
    picker_->setCurrentColor(ToQColor(picked_));
    updating_ = false;
  }
  if (!fromText) {
    code_->setText(Text(ColorHexText(picked_)));
    problem_->clear();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(true);
  }
  ShowPreview();
}

void CalcColorDialog::ReadCode(const QString& text) {
  const ColorTextReading reading = ReadColorText(text.toStdString());
  // OK waits for a colour the box can give: it would otherwise give one
  // the user no longer sees typed.
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(reading.color.has_value());
  problem_->setText(Text(reading.problem));
  // Text that gives no colour leaves picked_, the chooser and the preview at the last good one.
  if (reading.color) SetPicked(*reading.color, false, true);
}

void CalcColorDialog::ShowPreview() {
  const ColorValue chosen = Chosen();
  const ColorValue shown = OnCalculator();
  Paint(chosenChip_, chosen);
  Paint(calculatorChip_, shown);
  // The original is named only when snapping really changed the colour; one that rounds to itself
  // is shown alone.
  chosenText_->setText(snap_->isChecked() && chosen != picked_
                           ? tr("%1 (snapped from %2)").arg(Text(ColorHexText(chosen)), Text(ColorHexText(picked_)))
                           : Text(ColorHexText(chosen)));
  const QString calc = Text(CalcColorHexText(OpaqueCalcColor(chosen)));
  // Compares the colour that would be returned, after any snapping, with its look on the
  // calculator.
  calculatorText_->setText(shown == chosen ? tr("%1 (calculator %2), the same").arg(Text(ColorHexText(shown)), calc)
                                           : tr("%1 (calculator %2)").arg(Text(ColorHexText(shown)), calc));
}

std::optional<ColorValue> PickColorForCalculator(ColorValue initial, QWidget* parent, bool& snap) {
  CalcColorDialog dialog(initial, snap, parent);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Written back before the result is examined, so a changed tick reaches the caller even when the
  // user cancels.
  snap = dialog.Snaps();
  if (!accepted) return std::nullopt;
  return dialog.Chosen();
}

std::optional<ColorValue> PickColorWithDialog(ColorValue initial, QWidget* parent) {
  // Each call starts with snapping off, and the user's tick is dropped with this local when it
  // returns.
  bool snap = false;
  return PickColorForCalculator(initial, parent, snap);
}

}  // namespace tessaline
