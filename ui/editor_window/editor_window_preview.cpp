// View > Animation Preview: the dock that plays the sprite sheet's tiles
// (ui/widgets/animation_preview.h). The dock attaches to the window's dock
// area, so that the window's own layout stays as it is; it may float, and
// where it stood is kept with the window's state.

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/animation_preview.h"

namespace tessaline {

void EditorWindow::BuildPreviewCommands() {
  PreviewDock = new QDockWidget(tr("Animation Preview"), this);
  // The window's state names its docks by object name.
  PreviewDock->setObjectName(QStringLiteral("AnimationPreviewDock"));
  PreviewDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                           QDockWidget::DockWidgetFloatable);
  Preview = new AnimationPreview(form_->Image1, PreviewDock);
  PreviewDock->setWidget(Preview);
  addDockWidget(Qt::RightDockWidgetArea, PreviewDock);
  PreviewDock->hide();

  // The dock's own toggle follows the dock however it is closed.
  PreviewAction = PreviewDock->toggleViewAction();
  PreviewAction->setText(tr("Animation &Preview"));
  menuBar()->findChild<QMenu*>(QStringLiteral("ViewMenu"))->addAction(PreviewAction);

  // A new transparent colour changes which pixels take the checkerboard.
  if (SwatchPanel* transparent = form_->Swatches[kTransparentSwatch])
    connect(transparent, &SwatchPanel::ColorChanged, Preview->Frame, qOverload<>(&QWidget::update));

  // As the last run left them; whether it shows is applied with the
  // window's state (ApplySettings).
  Preview->SetSettings(settings_.preview);
}

}  // namespace tessaline
