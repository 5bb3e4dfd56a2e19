// Image: flips, turns and wrapping shifts of the picture, its canvas size
// and its scale, each one undo step. The pixel work is core/transforms.h's;
// this file decides what to change and how the step is recorded.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <functional>

#include "core/transforms.h"
#include "ui/dialogs/failure_report.h"
#include "ui/document/edit_history.h"
#include "ui/document/operation_step.h"
#include "ui/document/resize_step.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/tools/selection_tool.h"

namespace tessaline {

void EditorWindow::BuildImageMenu() {
  QMenu* menu = menuBar()->addMenu(tr("&Image"));
  // The Select tool's commands (Crop to Selection) find it by this name.
  menu->setObjectName(QStringLiteral("ImageMenu"));
  using Kind = ImageOperation::Kind;
  auto operation = [this, menu](const QString& text, const QKeySequence& key, ImageOperation op) {
    // The step's name is the command's, without its access key.
    QString step = text;
    step.remove(QLatin1Char('&'));
    QAction* action = menu->addAction(text, this, [this, step, op] { ApplyImageTransform(step, op); });
    action->setShortcut(key);
    return action;
  };
  FlipHorizontalAction = operation(tr("Flip &Horizontal"), QKeySequence(Qt::SHIFT | Qt::Key_H),
                                   {Kind::kFlipHorizontal});
  FlipVerticalAction = operation(tr("Flip &Vertical"), QKeySequence(Qt::SHIFT | Qt::Key_V), {Kind::kFlipVertical});
  menu->addSeparator();
  RotateClockwiseAction = operation(tr("&Rotate 90\u00B0 Clockwise"), QKeySequence(Qt::CTRL | Qt::Key_R),
                                    {Kind::kRotateClockwise});
  RotateCounterClockwiseAction = operation(tr("Rotate 90\u00B0 &Counter-clockwise"),
                                           QKeySequence(Qt::CTRL | Qt::Key_L), {Kind::kRotateCounterClockwise});
  Rotate180Action = operation(tr("Rotate &180\u00B0"), QKeySequence(), {Kind::kRotate180});
  menu->addSeparator();
  // One pixel at a time, what leaves one side coming in at the other.
  const auto shift = [](std::int32_t dx, std::int32_t dy) { return ImageOperation{Kind::kShift, dx, dy}; };
  ShiftLeftAction = operation(tr("Shift &Left"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), shift(-1, 0));
  ShiftRightAction = operation(tr("Shift Ri&ght"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), shift(1, 0));
  ShiftUpAction = operation(tr("Shift &Up"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up), shift(0, -1));
  ShiftDownAction = operation(tr("Shift &Down"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down), shift(0, 1));
  menu->addSeparator();

  CanvasSizeAction = menu->addAction(tr("Canvas &Size..."), this, [this] {
    RunGuarded([this] {
      const Picture& picture = form_->GetPicture();
      const auto chosen = ChooseCanvasSize(this, picture.GetWidth(), picture.GetHeight());
      if (!chosen) return;
      // New pixels are transparent, as the transparent swatch says.
      ApplyImageResize(tr("Canvas Size"), {PictureResize::Kind::kCanvas, chosen->width, chosen->height,
                                           static_cast<Anchor>(chosen->anchor), form_->TransparentColor()});
    });
  });
  CanvasSizeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
  ScaleAction = menu->addAction(tr("Sc&ale..."), this, [this] {
    RunGuarded([this] {
      const Picture& picture = form_->GetPicture();
      const auto chosen = ChooseScale(this, picture.GetWidth(), picture.GetHeight());
      if (!chosen) return;
      ApplyImageResize(tr("Scale"), {PictureResize::Kind::kScale, chosen->width, chosen->height});
    });
  });
  ScaleAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
}

void EditorWindow::ApplyImageTransform(const QString& stepName, const ImageOperation& operation) {
  RunGuarded([&] {
    // With pixels selected, the command moves them alone: the selection
    // lifts them (if they do not float already) and the operation runs on
    // the floating pixels as on a picture of their own; a quarter turn
    // keeps their centre. The step then keeps the pixels, as any move of
    // the selection does.
    ImageOperation whole = operation;
    whole.area.reset();
    if (form_->Selection->ApplyToSelection(stepName, [&whole](Picture& floating) { whole.ApplyTo(floating); }))
      return;
    // A sprite's size is one: every cel turns, flips or shifts with it.
    if (CurrentSprite() != nullptr && !CurrentSprite()->IsSinglePicture()) {
      RunSpriteCommand(stepName, [&whole](SpriteDocument& d) {
        d.ChangeEveryCel([&whole](Picture& cel) { whole.ApplyTo(cel); });
      });
      return;
    }
    if (form_->GetPicture().IsEmpty() && !operation.SwapsSides()) return;  // nothing to move
    form_->History->RunOperation(stepName, operation);
  });
}

void EditorWindow::ApplyImageResize(const QString& stepName, const PictureResize& resize) {
  if (CurrentSprite() != nullptr && !CurrentSprite()->IsSinglePicture()) {
    RunSpriteCommand(stepName, [&resize](SpriteDocument& d) {
      d.ChangeEveryCel([&resize](Picture& cel) { resize.ApplyTo(cel); });
    });
    return;
  }
  const Picture& picture = form_->GetPicture();
  // The step keeps the resize and what it loses; an empty picture or its
  // own size costs the recorder nothing.
  if (picture.IsEmpty() || (picture.GetWidth() == resize.width && picture.GetHeight() == resize.height)) {
    ApplyImageTransform(stepName, [&resize](Picture& p) { resize.ApplyTo(p); });
    return;
  }
  RunGuarded([&] { form_->History->RunResize(stepName, resize); });
}

void EditorWindow::ApplyImageTransform(const QString& stepName, const std::function<void(Picture&)>& change) {
  RunGuarded([&] {
    // Not invertible: the step keeps the pixels, as the history's recorder
    // sees them go. The size boxes, PicWidth, PicHeight and the view then
    // take the picture's new size within the same step.
    const StepScope step(form_->History, stepName);
    change(form_->GetPicture());
    form_->MatchSizeToPicture();
  });
}

}  // namespace tessaline
