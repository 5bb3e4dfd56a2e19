#include "ui/editor_window/editor_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QMimeData>
#include <QUndoStack>
#include <QUrl>

#include <QDockWidget>

#include "core/int_text.h"
#include "core/recovery_file.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/autosave.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/shortcut_priority.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/form/window_layout.h"
#include "ui/tools/selection_tool.h"
#include "ui/widgets/animation_preview.h"

namespace tessaline {

EditorWindow::EditorWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("EditorWindow"));
  form_ = new TForm1(this);
  setCentralWidget(form_);
  // What the last run left in Form1's store, which FormCreate opened: the
  // menus start from it.
  if (form_->SettingsFile) settings_ = ReadEditorSettings(*form_->SettingsFile);
  BuildFileMenu();
  BuildEditMenu();
  BuildImageMenu();
  BuildViewMenu();
  BuildTileCommands();
  BuildPreviewCommands();
  BuildToolsMenu();
  BuildSpriteCommands();
  BuildSwatchesMenu();
  BuildHelpMenu();
  BuildSelectionCommands();
  BuildStatusBar();
  // The menu bar above the layout, the status bar below it and the tool bar
  // at its left leave its places and sizes as they are: the window grows by
  // their heights and the tool bar's width.
  move(kWindowLeft, kWindowTop);
  resize(kClientWidth + findChild<QToolBar*>(QStringLiteral("ToolBar"))->sizeHint().width(),
         kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
  // No smaller than this, no control of the layout overlaps another: the
  // top rows keep their width, and the picture keeps a strip between them
  // and the text area.
  form_->setMinimumSize(kClientWidth, kMinimumClientHeight);
  setAcceptDrops(true);
  // The text fields keep their editing keys; every other key reaches the
  // menus' shortcuts first (Ctrl+E from the text area, say).
  auto* priority = new ShortcutPriority(this);
  for (QWidget* field : {static_cast<QWidget*>(form_->Memo1), static_cast<QWidget*>(form_->Edit1),
                         static_cast<QWidget*>(form_->Edit2)})
    field->installEventFilter(priority);
  ApplySettings();
  form_->WriteWindowSettings = [this](SettingsStore& store) { WriteEditorSettings(store, CollectSettings()); };
  // The swatches' colour dialog remembers whether it snaps, with the view;
  // both are stored soon after they change.
  KeepSettingsWhileRunning();

  autosave_ = new Autosave([this](RecoveryState& into) { return RecoverySnapshot(into); }, this);
  // A sprite of several frames or layers goes into the recovery file whole:
  // a copy taken now (its pictures share their grids), written out on the
  // autosave's thread.
  autosave_->spriteSnapshot = [this]() -> Autosave::SpriteBytes {
    if (!sprite_ || sprite_->IsSinglePicture()) return {};
    auto copy = std::make_shared<SpriteDocument>(*sprite_);
    const Picture& picture = form_->GetPicture();
    if (picture.GetWidth() == copy->GetSprite().Width() && picture.GetHeight() == copy->GetSprite().Height()) {
      copy->Store(picture);
    }
    return [copy, tags = spriteTags_] { return WriteAseFile(copy->GetSprite(), tags, copy->TransparentColor()); };
  };
  // A recovery file that cannot be written (a full disk, a state folder
  // that cannot be made) must not leave the user believing the work safe.
  connect(autosave_, &Autosave::WriteFailed, this, &EditorWindow::ShowAutosaveFailure);
  connect(autosave_, &Autosave::WriteSucceeded, this, &EditorWindow::ShowAutosaveSuccess);

  QUndoStack* stack = form_->History->Stack();
  connect(stack, &QUndoStack::cleanChanged, this, [this] { UpdateTitle(); });
  // Every completed step, undo and redo: a recovery file a little later,
  // unless the document is saved as it stands. A step undone or redone
  // tells of itself before the stack has moved to it, so the stack's own
  // moves decide too: the last word is always the state the stack is in.
  connect(form_->History, &EditHistory::Changed, this, &EditorWindow::ProtectUnsavedWork);
  connect(stack, &QUndoStack::indexChanged, this, &EditorWindow::ProtectUnsavedWork);
  connect(stack, &QUndoStack::cleanChanged, this, &EditorWindow::ProtectUnsavedWork);
  StartDocument(QString(), tr("Untitled"));
}

EditorWindow::~EditorWindow() = default;

std::vector<std::pair<std::string_view, QAction*>> EditorWindow::ToolActions() const {
  return {{"pen", PenAction},
          {"bucket", BucketAction},
          {"line", LineAction},
          {"rectangle", RectangleAction},
          {"ellipse", EllipseAction},
          {"eyedropper", EyedropperAction},
          {"select", SelectAction}};
}

void EditorWindow::ApplySettings() {
  // The view toggles and the zoom were set as the View menu was built.
  for (const auto& [name, action] : ToolActions())
    if (name == settings_.tool) action->trigger();
  // A geometry from another screen layout is moved onto a screen there is;
  // one that cannot be read leaves the window at the layout's place.
  if (!settings_.geometry.empty())
    restoreGeometry(QByteArray(settings_.geometry.data(), static_cast<qsizetype>(settings_.geometry.size())));
  if (!settings_.state.empty())
    restoreState(QByteArray(settings_.state.data(), static_cast<qsizetype>(settings_.state.size())));
  // The dock's place comes from the state; whether it shows is a setting
  // of its own, which a missing or damaged state does not lose.
  PreviewDock->setVisible(settings_.previewShown);
}

EditorSettings EditorWindow::CollectSettings() const {
  EditorSettings settings = settings_;
  settings.zoom = form_->Zoom();
  settings.grid = GridAction->isChecked();
  settings.checkerboard = CheckerboardAction->isChecked();
  settings.calculatorColors = CalculatorColorsAction->isChecked();
  settings.tileGrid = TileGridAction->isChecked();
  settings.tiles = TileLayoutInUse();
  settings.onionSkin = OnionSkinAction->isChecked();
  settings.previewShown = !PreviewDock->isHidden();
  settings.preview = Preview->Settings();
  for (const auto& [name, action] : ToolActions())
    if (action->isChecked()) settings.tool = std::string(name);
  const QByteArray geometry = saveGeometry();
  settings.geometry.assign(geometry.constData(), static_cast<std::size_t>(geometry.size()));
  const QByteArray state = saveState();
  settings.state.assign(state.constData(), static_cast<std::size_t>(state.size()));
  return settings;
}

void EditorWindow::ProtectUnsavedWork() {
  if (IsModified()) {
    autosave_->Schedule();
  } else {
    autosave_->Remove();
  }
}

namespace {

// A size box's text as the recovery file keeps it: as typed when it gives
// the picture's side, else that side in digits. A text the picture could
// not take ("99999999", "abc") or one a failed change left behind is never
// stored as the picture's size.
std::string SizeTextOf(const QString& text, std::int32_t side) {
  const std::string typed = text.toStdString();
  const auto value = TextToInt(typed);
  return value && *value == side ? typed : std::to_string(side);
}

}  // namespace

Autosave::SharedPixels EditorWindow::RecoverySnapshot(RecoveryState& into) const {
  const Picture& live = form_->GetPicture();
  // Between the keys of a size box's typing run the picture has a size of
  // the moment ("1" on the way to "12" keeps one column): the run's start
  // is kept instead, which is what the run gives back when it is undone.
  std::optional<EditHistory::RunStart> run = form_->History->OpenSizeRunStart();
  const Picture& picture = run ? run->picture : live;
  const QString widthText = run ? run->widthText : form_->Edit2->text();
  const QString heightText = run ? run->heightText : form_->Edit1->text();
  into.widthText = SizeTextOf(widthText, picture.GetWidth());
  into.heightText = SizeTextOf(heightText, picture.GetHeight());
  into.documentName = displayName_.toStdString();
  into.documentPath = filePath_.toStdString();
  into.width = picture.GetWidth();
  into.height = picture.GetHeight();
  into.brush = live.BrushColor();
  if (sprite_) {
    into.spriteFrame = sprite_->Current().frame;
    into.spriteLayer = sprite_->Current().layer;
  }
  return picture.SharedPixels();
}

bool EditorWindow::IsModified() const { return !form_->History->Stack()->isClean(); }

void EditorWindow::UpdateTitle() {
  setWindowTitle(displayName_ + QStringLiteral("[*] - Tessaline"));
  setWindowModified(IsModified());
}

void EditorWindow::StartDocument(const QString& path, const QString& name) {
  filePath_ = path;
  displayName_ = name;
  form_->Selection->Forget();
  form_->History->Clear();
  ForgetSprite();
  form_->History->Stack()->setClean();
  autosave_->Remove();
  UpdateTitle();
}

bool EditorWindow::MaybeSave() {
  if (!IsModified()) return true;
  switch (AskSaveChanges(tr("Save the changes to %1?").arg(displayName_))) {
    case SaveAnswer::kSave:
      return Save();
    case SaveAnswer::kDiscard:
      return true;
    case SaveAnswer::kCancel:
      break;
  }
  return false;
}

void EditorWindow::closeEvent(QCloseEvent* event) {
  // The picture first, then the colours and the rest of closing.
  if (!MaybeSave() || !form_->CloseSteps()) {
    event->ignore();
    return;
  }
  // Closed cleanly: nothing to recover.
  autosave_->Remove();
  autosave_->WaitUntilIdle();
  event->accept();
}

namespace {

QString DroppedFile(const QMimeData* data) {
  if (!data->hasUrls()) return QString();
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return QString();
}

}  // namespace

void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void EditorWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void EditorWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return event->ignore();
  event->setDropAction(Qt::CopyAction);
  event->accept();
  OpenFile(path);
}

}  // namespace tessaline
