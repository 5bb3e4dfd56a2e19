#pragma once
// How a swatch asks the user for a new colour. The window holds a
// ColorPicker so that tests can answer in place of the modal dialog.
//
// The dialog is the platform's colour chooser inside one of ours that knows
// the calculator: it shows beside the chosen colour the colour the
// calculator will show for it (five bits a channel, widened back), takes a
// colour typed as #RRGGBB or as the calculator's #XXXX, and can snap the
// choice to the nearest colour the calculator shows, so that what is
// painted is what the calculator shows.

#include <QDialog>

#include <functional>
#include <optional>

#include "core/color.h"

class QCheckBox;
class QColorDialog;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace tessaline {

// The colour the user chose, starting from `initial`; empty when the user
// cancelled.
using ColorPicker = std::function<std::optional<ColorValue>(ColorValue initial, QWidget* parent)>;

// The dialog with snapping off, `initial` preselected (a system colour as
// the colour it stands for).
std::optional<ColorValue> PickColorWithDialog(ColorValue initial, QWidget* parent);

// The dialog with "Snap to calculator colours" as `snap` says; `snap` takes
// the box's state when the dialog closes, whichever way.
std::optional<ColorValue> PickColorForCalculator(ColorValue initial, QWidget* parent, bool& snap);

class CalcColorDialog : public QDialog {
  Q_OBJECT

 public:
  CalcColorDialog(ColorValue initial, bool snap, QWidget* parent = nullptr);

  // What OK gives: the colour picked or typed, snapped while the box is
  // checked.
  ColorValue Chosen() const;
  // The colour the calculator shows for Chosen().
  ColorValue OnCalculator() const;
  bool Snaps() const;

  // The parts, for tests and for the keyboard's tab chain.
  QColorDialog* Picker() const { return picker_; }
  QLineEdit* CodeBox() const { return code_; }
  QCheckBox* SnapBox() const { return snap_; }
  QLabel* ProblemLabel() const { return problem_; }
  QLabel* ChosenChip() const { return chosenChip_; }
  QLabel* CalculatorChip() const { return calculatorChip_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

 private:
  // The colour picked or typed, before snapping.
  void SetPicked(ColorValue color, bool fromPicker, bool fromText);
  void ReadCode(const QString& text);
  void ShowPreview();

  ColorValue picked_ = 0;
  bool updating_ = false;  // while this dialog sets the picker itself
  QColorDialog* picker_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLabel* problem_ = nullptr;
  QCheckBox* snap_ = nullptr;
  QLabel* chosenChip_ = nullptr;
  QLabel* chosenText_ = nullptr;
  QLabel* calculatorChip_ = nullptr;
  QLabel* calculatorText_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tessaline
