// The selection's commands: Cut, Copy, Paste, Paste as New, Delete, Select
// All and Deselect in Edit, Crop to Selection in Image; the status bar's
// note of what the statement buttons wrote.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <vector>

#include "core/picture.h"
#include "statements/importing_scope.h"
#include "ui/dialogs/failure_report.h"
#include "ui/document/clipboard_image.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/tools/selection_tool.h"

namespace tessaline {

namespace {

// How long the status bar shows a note.
constexpr int kNoteMilliseconds = 6000;

}  // namespace

QMenu* EditorWindow::ImageMenu() {
  if (auto* menu = menuBar()->findChild<QMenu*>(QStringLiteral("ImageMenu"))) return menu;
  auto* menu = new QMenu(tr("&Image"), menuBar());
  menu->setObjectName(QStringLiteral("ImageMenu"));
  // Before Tools, whose menu holds the pen.
  QAction* before = nullptr;
  if (PenAction != nullptr) {
    for (QObject* holder : PenAction->associatedObjects())
      if (auto* tools = qobject_cast<QMenu*>(holder)) before = tools->menuAction();
  }
  menuBar()->insertMenu(before, menu);
  return menu;
}

void EditorWindow::BuildSelectionCommands() {
  SelectionTool* selection = form_->Selection;
  auto guarded = [this](void (SelectionTool::*command)()) {
    return [this, command] { RunGuarded([this, command] { (form_->Selection->*command)(); }); };
  };

  QMenu* edit = menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"));
  // Between Undo / Redo and Statement Options.
  QAction* options = StatementOptionsAction;
  auto add = [&](const QString& text, const auto& handler) {
    auto* action = new QAction(text, this);
    connect(action, &QAction::triggered, this, handler);
    edit->insertAction(options, action);
    return action;
  };
  CutAction = add(tr("Cu&t"), guarded(&SelectionTool::Cut));
  CutAction->setShortcut(QKeySequence::Cut);
  CopyAction = add(tr("&Copy"), [this] { RunGuarded([this] { form_->Selection->Copy(); }); });
  CopyAction->setShortcut(QKeySequence::Copy);
  PasteAction = add(tr("&Paste"), [this] {
    RunGuarded([this] {
      form_->Selection->Paste();
      // The pasted pixels float under the Select tool, ready to be dragged.
      if (form_->Selection->IsFloating()) SelectAction->trigger();
    });
  });
  PasteAction->setShortcut(QKeySequence::Paste);
  PasteAsNewAction = add(tr("Paste as &New"), [this] { RunGuarded([this] { PasteAsNewDocument(); }); });
  PasteAsNewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  DeleteAction = add(tr("&Delete"), guarded(&SelectionTool::DeleteSelected));
  DeleteAction->setShortcut(QKeySequence::Delete);
  edit->insertSeparator(options);
  SelectAllAction = add(tr("Select &All"), guarded(&SelectionTool::SelectAll));
  SelectAllAction->setShortcut(QKeySequence::SelectAll);
  DeselectAction = add(tr("Dese&lect"), guarded(&SelectionTool::Deselect));
  DeselectAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), QKeySequence(Qt::Key_Escape)});
  edit->insertSeparator(options);

  ImageMenu()->addSeparator();
  CropAction = ImageMenu()->addAction(tr("&Crop to Selection"), this, guarded(&SelectionTool::CropToSelection));
  CropAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X));

  // Without a selection these are off, and their keys (Delete, Escape)
  // reach the control with the focus as before.
  auto enable = [this, selection] {
    const bool selected = selection->HasSelection();
    for (QAction* action : {CutAction, CopyAction, DeleteAction, DeselectAction, CropAction})
      action->setEnabled(selected);
  };
  connect(selection, &SelectionTool::Changed, this, enable);
  enable();

  // Another tool lands what floats; undo and redo end the selection.
  for (const auto& [name, action] : ToolActions()) {
    if (action == SelectAction) continue;
    connect(action, &QAction::triggered, this, [this] { RunGuarded([this] { form_->Selection->Drop(); }); });
  }
  for (QAction* action : {form_->History->UndoAction(), form_->History->RedoAction()})
    connect(action, &QAction::triggered, this, [this] { form_->Selection->Forget(); });

  connect(form_, &TForm1::StatusMessage, this, [this](const QString& text) {
    statusBar()->showMessage(text, kNoteMilliseconds);
  });
}

bool EditorWindow::PasteAsNewDocument() {
  // Read first: a clipboard without a picture asks nothing and changes
  // nothing.
  Picture pasted;
  LoadClipboardPicture(pasted, form_->ClipboardImage(), form_->TransparentColor());
  if (pasted.IsEmpty()) return false;
  if (!MaybeSave()) return false;
  {
    const StepScope step(form_->History, tr("Paste as New"));
    {
      ImportingScope importing(*form_);
      Picture& picture = form_->GetPicture();
      picture.SetBrushColor(kWhite);
      picture.Replace(pasted.GetWidth(), pasted.GetHeight(),
                      std::vector<ColorValue>(pasted.Pixels().begin(), pasted.Pixels().end()));
    }
    form_->MatchSizeToPicture();
  }
  form_->Memo1->clear();
  StartDocument(QString(), tr("Untitled"));
  return true;
}

}  // namespace tessaline
