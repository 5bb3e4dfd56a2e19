// Edit (undo and redo of the picture), View (zoom) and Help.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>

#include "ui/dialogs/failure_report.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/window_layout.h"
#include "ui/widgets/image_view.h"

namespace tessaline {

// Fills the Edit, View and Help menus with actions that work on the form's own objects: its
// history, statement names, zoom slider and image view. View settings flow from settings_ into the
// check marks and the slider, whose change signals carry them on, so the form's History, TrackBar1
// and Image1 must exist before these builders run.
void EditorWindow::BuildEditMenu() {
  QMenu* menu = menuBar()->addMenu(tr("&Edit"));
  menu->setObjectName(QStringLiteral("EditMenu"));
  menu->addAction(form_->History->UndoAction());
  menu->addAction(form_->History->RedoAction());
  menu->addSeparator();
  StatementOptionsAction = menu->addAction(tr("Statement &Options..."), this, [this] {
    RunGuarded([this] {
      const auto chosen = ChooseStatementOptions(this, form_->Names);
      // A cancelled dialog or an unchanged choice stops here, so the names are not written again.
      if (!chosen || *chosen == form_->Names) return;
      form_->Names = *chosen;
      form_->WriteStatementNames();
    });
  });
}

// The remembered zoom is the slider's.
static_assert(kRememberedZoomMin == kZoomMin && kRememberedZoomMax == kZoomMax &&
              kRememberedZoomDefault == kZoomStart);

void EditorWindow::BuildViewMenu() {
  QMenu* menu = menuBar()->addMenu(tr("&View"));
  menu->setObjectName(QStringLiteral("ViewMenu"));
  // The zoom is the slider's: these move it, and its change runs the size
  // change as a move by hand does.
  QSlider* zoom = form_->TrackBar1;
  // QSlider clamps to its range: at the maximum, adding 1 changes nothing and no change signal
  // follows.
  ZoomInAction = menu->addAction(tr("Zoom &In"), this, [zoom] { zoom->setValue(zoom->value() + 1); });
  ZoomInAction->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  ZoomOutAction = menu->addAction(tr("Zoom &Out"), this, [zoom] { zoom->setValue(zoom->value() - 1); });
  ZoomOutAction->setShortcut(QKeySequence::ZoomOut);
  ActualSizeAction = menu->addAction(tr("&Actual Size"), this, [zoom] { zoom->setValue(zoom->minimum()); });
  ActualSizeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));

  menu->addSeparator();
  // The member pointer picks the flag, so one lambda serves all three options.
  auto toggle = [this, menu](const QString& text, bool ViewOptions::*option) {
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    // toggled fires only on a change: a stored true reaches the view through this slot, while a
    // stored false matches a new action's unchecked state and sends nothing. The connection must
    // therefore precede the setChecked calls below.
    connect(action, &QAction::toggled, this, [this, option](bool on) {
      // Changes one flag in a copy of the current options, so the other two survive.
      ViewOptions options = form_->Image1->Options();
      options.*option = on;
      form_->Image1->SetOptions(options);
    });
    return action;
  };
  GridAction = toggle(tr("Pixel &Grid"), &ViewOptions::grid);
  GridAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  CheckerboardAction = toggle(tr("&Transparency as Checkerboard"), &ViewOptions::checkerboard);
  CalculatorColorsAction = toggle(tr("&Calculator Colours"), &ViewOptions::calculatorColors);

  // As the last run left them.
  GridAction->setChecked(settings_.grid);
  CheckerboardAction->setChecked(settings_.checkerboard);
  CalculatorColorsAction->setChecked(settings_.calculatorColors);
  zoom->setValue(settings_.zoom);
}

void EditorWindow::BuildHelpMenu() {
  QMenu* menu = menuBar()->addMenu(tr("&Help"));
  HelpAction = menu->addAction(tr("&Help"), this, [this] { RunGuarded([this] { form_->Button4Click(); }); });
  HelpAction->setShortcut(QKeySequence::HelpContents);
}

}  // namespace tessaline
