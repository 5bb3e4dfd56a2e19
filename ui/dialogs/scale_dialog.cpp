/*
 * Lets the user pick a new picture size, by a factor or as a width and height, and returns it once
 * OK is pressed. Each change of an input runs Update, which takes the size from Choice, mirrors a
 * factor's result in the size boxes, and has ScaleProblem decide whether OK is enabled. Choice is
 * also what the caller gets after the dialog closes, so the size checked and the size returned
 * come from the same computation.
 */
#include "ui/dialogs/scale_dialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/picture.h"

namespace tessaline {
namespace {

// std::round takes halves away from zero: 5 by 0.5 is 2.5 and gives 3. A side of 3 by 0.125 is
// 0.375, rounds to 0 and is raised to 1.
std::int32_t ScaledSide(std::int32_t side, double factor) {
  const double scaled = std::round(static_cast<double>(side) * factor);
  // Converting a double beyond the int32 range is undefined, so large results stop here at the
  // maximum. The negated test also catches NaN, for which each ordered comparison is false.
  if (!(scaled < static_cast<double>(std::numeric_limits<std::int32_t>::max())))
    return std::numeric_limits<std::int32_t>::max();
  return std::max(static_cast<std::int32_t>(scaled), std::int32_t{1});
}

}  // namespace

ScaleChoice ScaledSize(std::int32_t width, std::int32_t height, double factor) {
  return ScaleChoice{ScaledSide(width, factor), ScaledSide(height, factor)};
}

QString ScaleProblem(const ScaleChoice& size) {
  if (size.width < 1 || size.height < 1)
    return QObject::tr("The picture needs at least one pixel each way.");
  // A side of exactly kMaxSide passes; either side above it is enough to refuse the size.
  if (size.width > Picture::kMaxSide || size.height > Picture::kMaxSide) {
    return QObject::tr("%1 x %2 is too large: a side can be at most %3 pixels.")
        .arg(size.width)
        .arg(size.height)
        .arg(Picture::kMaxSide);
  }
  return QString();
}

ScaleDialog::ScaleDialog(std::int32_t width, std::int32_t height, QWidget* parent)
    : QDialog(parent), width_(width), height_(height) {
  setWindowTitle(tr("Scale"));
  ByFactor = new QRadioButton(tr("By &factor:"), this);
  Factor = new QDoubleSpinBox(this);
  Factor->setObjectName(QStringLiteral("ScaleFactor"));
  Factor->setRange(kScaleFactorMin, kScaleFactorMax);
  // Three decimals are needed to hold 0.125, the smallest factor and the step; with two, both
  // would be rounded.
  Factor->setDecimals(3);
  Factor->setSingleStep(0.125);
  Factor->setValue(2.0);
  BySize = new QRadioButton(tr("To &size:"), this);
  auto sizeBox = [this](const QString& name) {
    auto* box = new QSpinBox(this);
    // Within this range a typed size passes ScaleProblem, so OK can go dark only while the factor
    // is in use.
    box->setRange(1, Picture::kMaxSide);
    box->setSuffix(tr(" px"));
    box->setObjectName(name);
    return box;
  };
  WidthBox = sizeBox(QStringLiteral("ScaleWidth"));
  HeightBox = sizeBox(QStringLiteral("ScaleHeight"));
  Problem = new QLabel(this);
  Problem->setWordWrap(true);
  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* form = new QFormLayout(this);
  form->addRow(ByFactor, Factor);
  form->addRow(BySize);
  form->addRow(tr("&Width:"), WidthBox);
  form->addRow(tr("&Height:"), HeightBox);
  form->addRow(new QLabel(tr("Each new pixel takes the colour of the nearest old one."), this));
  form->addRow(Problem);
  form->addRow(Buttons);

  ByFactor->setChecked(true);
  // The two radio buttons share a parent and exclude each other, so this one signal reports a
  // switch in either direction.
  connect(ByFactor, &QRadioButton::toggled, this, [this] { Update(); });
  connect(Factor, &QDoubleSpinBox::valueChanged, this, [this] { Update(); });
  connect(WidthBox, &QSpinBox::valueChanged, this, [this] { Update(); });
  connect(HeightBox, &QSpinBox::valueChanged, this, [this] { Update(); });
  // Nothing above ran Update, as the button was checked and the factor set before the connections.
  // This call fills the boxes: a 20 x 10 picture opens showing 40 x 20.
  Update();
}

ScaleChoice ScaleDialog::Choice() const {
  // Computed from the factor and not read from the size boxes, which cap at kMaxSide and would
  // hide a result that is too large.
  if (ByFactor->isChecked()) return ScaledSize(width_, height_, Factor->value());
  return ScaleChoice{WidthBox->value(), HeightBox->value()};
}

void ScaleDialog::Update() {
  const bool byFactor = ByFactor->isChecked();
  Factor->setEnabled(byFactor);
  WidthBox->setEnabled(!byFactor);
  HeightBox->setEnabled(!byFactor);
  const ScaleChoice choice = Choice();
  if (byFactor) {
    // The boxes show where the factor leads, within what they can hold.
    const QSignalBlocker blockWidth(WidthBox);
    // Unblocked, each setValue below could emit valueChanged and enter Update again from inside
    // itself. The blockers end with this block, so later typing is heard.
    const QSignalBlocker blockHeight(HeightBox);
    WidthBox->setValue(choice.width);
    HeightBox->setValue(choice.height);
  }
  const QString problem = ScaleProblem(choice);
  Problem->setText(problem);
  Problem->setVisible(!problem.isEmpty());
  Buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

std::optional<ScaleChoice> ChooseScaleWithDialog(QWidget* parent, std::int32_t width, std::int32_t height) {
  ScaleDialog dialog(width, height, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

}  // namespace tessaline
