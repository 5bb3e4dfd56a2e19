// Tools: the menu and the tool bar beside the picture, both holding the
// same checkable actions, one for each tool.

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"

// The icons are compiled into this static library, whose objects a program
// takes in only when something refers to them: their registration is
// called by name. Outside the namespace, as Q_INIT_RESOURCE needs.
static void InitToolIcons() { Q_INIT_RESOURCE(tool_icons); }

namespace tessaline {

namespace {

// The build makes data/icons/tools/<name>.svg into PNGs of the icon
// theme's sizes at :/tools/<name>/<size>.png. Every size goes into the
// icon, so the menu's 16 pixels and the bar's 24 each get a drawing of
// their own instead of a scaled one.
QIcon ToolIcon(const QString& name) {
  [[maybe_unused]] static const bool registered = (InitToolIcons(), true);
  QIcon icon;
  const QDir folder(QStringLiteral(":/tools/") + name);
  for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
    icon.addFile(folder.filePath(file));
  return icon;
}

}  // namespace

void EditorWindow::BuildToolsMenu() {
  QMenu* menu = menuBar()->addMenu(tr("&Tools"));
  menu->setObjectName(QStringLiteral("ToolsMenu"));
  // Beside the picture: the window grows by the bar's width and Form1's
  // controls keep their places. The user may move it to another edge or
  // float it; its object name lets saveState and restoreState find it.
  QToolBar* bar = new QToolBar(tr("Tools"), this);
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(true);
  bar->setIconSize(QSize(24, 24));
  addToolBar(Qt::LeftToolBarArea, bar);
  auto* group = new QActionGroup(this);
  // A new tool is a row here and its icon's SVG in data/icons/tools/.
  struct Entry {
    QString menuText;
    QString name;  // the tool tip's
    QString hint;  // after the key in the tool tip, if any
    Qt::Key key;
    Tool tool;
    const char* icon;
    QAction** action;
  };
  const Entry entries[] = {
      {tr("&Pen"), tr("Pen"), QString(), Qt::Key_B, Tool::kPen, "pen", &PenAction},
      {tr("&Bucket Fill"), tr("Bucket Fill"), QString(), Qt::Key_G, Tool::kBucket, "bucket", &BucketAction},
      {tr("&Line"), tr("Line"), QString(), Qt::Key_L, Tool::kLine, "line", &LineAction},
      {tr("&Rectangle (Shift: filled)"), tr("Rectangle"), tr("Shift: filled"), Qt::Key_R, Tool::kRectangle,
       "rectangle", &RectangleAction},
      {tr("Ell&ipse (Shift: filled)"), tr("Ellipse"), tr("Shift: filled"), Qt::Key_U, Tool::kEllipse, "ellipse",
       &EllipseAction},
      {tr("&Eyedropper"), tr("Eyedropper"), QString(), Qt::Key_I, Tool::kEyedropper, "eyedropper",
       &EyedropperAction},
      {tr("&Select (Ctrl: copy)"), tr("Select"), tr("Ctrl+drag: copy"), Qt::Key_M, Tool::kSelect, "select",
       &SelectAction},
  };
  for (const Entry& entry : entries) {
    QAction* action = menu->addAction(ToolIcon(QString::fromLatin1(entry.icon)), entry.menuText);
    const QKeySequence key(entry.key);
    action->setShortcut(key);
    const QString named = tr("%1 (%2)").arg(entry.name, key.toString(QKeySequence::NativeText));
    action->setToolTip(entry.hint.isEmpty() ? named : tr("%1 - %2").arg(named, entry.hint));
    action->setCheckable(true);
    group->addAction(action);
    bar->addAction(action);
    const Tool tool = entry.tool;
    connect(action, &QAction::triggered, this, [this, tool] { form_->CurrentTool = tool; });
    *entry.action = action;
  }
  PenAction->setChecked(true);
}

}  // namespace tessaline
