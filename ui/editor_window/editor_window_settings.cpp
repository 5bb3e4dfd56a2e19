// The settings kept while the editor runs: the swatch colours, the view,
// the tools, the tile and preview settings, the window's layout and the
// dialogs' folders go to the store a little after any of them changes, so
// that a crash or a kill loses none of them. Closing still stores them all,
// with its own question when the colours cannot be saved.

#include <QComboBox>
#include <QDockWidget>
#include <QEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/animation_preview.h"
#include "ui/widgets/image_view.h"

namespace tessaline {
namespace {

// Long enough that a window dragged or a spin box held down makes one save,
// short enough that a kill soon after a change finds it stored.
constexpr int kSettingsSaveDelayMs = 1000;

}  // namespace

void EditorWindow::KeepSettingsWhileRunning() {
  settingsTimer_ = new QTimer(this);
  settingsTimer_->setSingleShot(true);
  settingsTimer_->setInterval(kSettingsSaveDelayMs);
  connect(settingsTimer_, &QTimer::timeout, this, &EditorWindow::SaveChangedSettings);

  for (SwatchPanel* swatch : form_->Swatches)
    if (swatch != nullptr) connect(swatch, &SwatchPanel::ColorChanged, this, &EditorWindow::ScheduleSettingsSave);
  // The colour dialog's "Snap to calculator colours" may change even when
  // the dialog is cancelled.
  form_->ColorDialog1 = [this](ColorValue initial, QWidget* parent) {
    const auto chosen = PickColorForCalculator(initial, parent, settings_.snapToCalculatorColors);
    ScheduleSettingsSave();
    return chosen;
  };
  // The view's toggles and the tile layout, the zoom, the tools.
  connect(form_->Image1, &ImageView::OptionsChanged, this, &EditorWindow::ScheduleSettingsSave);
  connect(form_->TrackBar1, &QSlider::valueChanged, this, &EditorWindow::ScheduleSettingsSave);
  for (QAction* action : {GridAction, CheckerboardAction, CalculatorColorsAction, TileGridAction, OnionSkinAction})
    connect(action, &QAction::toggled, this, &EditorWindow::ScheduleSettingsSave);
  for (const auto& [name, action] : ToolActions())
    connect(action, &QAction::toggled, this, &EditorWindow::ScheduleSettingsSave);
  // The preview's settings, and where its dock and the tool bar stand.
  for (QSpinBox* box : {Preview->FirstBox, Preview->LastBox, Preview->FpsBox, Preview->ZoomBox})
    connect(box, &QSpinBox::valueChanged, this, &EditorWindow::ScheduleSettingsSave);
  connect(Preview->ModeBox, &QComboBox::currentIndexChanged, this, &EditorWindow::ScheduleSettingsSave);
  PreviewDock->installEventFilter(this);
  toolBar_ = findChild<QToolBar*>(QStringLiteral("ToolBar"));
  if (toolBar_ != nullptr) toolBar_->installEventFilter(this);

  settingsWriteback_.Baseline(SettingsValues());
}

void EditorWindow::ScheduleSettingsSave() {
  if (settingsTimer_ != nullptr) settingsTimer_->start();
}

std::vector<SettingsValue> EditorWindow::SettingsValues() const {
  std::vector<SettingsValue> values = form_->SwatchSettingsValues();
  std::vector<SettingsValue> window = EditorSettingsValues(CollectSettings());
  values.insert(values.end(), std::make_move_iterator(window.begin()), std::make_move_iterator(window.end()));
  return values;
}

void EditorWindow::SaveChangedSettings() {
  // Closed already: the close stored them, and the store is let go.
  if (!form_->SettingsFile) return;
  const SettingsWriteback::Outcome outcome = settingsWriteback_.Save(*form_->SettingsFile, SettingsValues());
  // Said once for a run of failures; the next change tries again.
  if (outcome.failure)
    statusBar()->showMessage(tr("The settings could not be saved: %1").arg(QString::fromStdString(*outcome.failure)));
}

void EditorWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  ScheduleSettingsSave();
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ScheduleSettingsSave();
}

bool EditorWindow::KeepsLayoutOf(QObject* watched, QEvent* event) {
  // Pointers only: the filter sees every mouse move over the picture too.
  if (watched != PreviewDock && watched != toolBar_) return false;
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      ScheduleSettingsSave();
      break;
    default:
      break;
  }
  return true;
}

}  // namespace tessaline
