// Painting with the three pens, and Fill.

#include "core/bucket_fill.h"
#include "core/drawing.h"
#include "core/ellipse.h"
#include "core/picture.h"
#include "core/shape_constraints.h"
#include "ui/document/edit_history.h"
#include "ui/form/main_window.h"
#include "ui/tools/selection_tool.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/view_mapping.h"

namespace tessaline {

void TForm1::Image1MouseDown(Qt::MouseButton button, std::int32_t x, std::int32_t y) {
  const int pen = PenIndexFor(button);
  if (pen < 0) return;
  ActiveButton = pen;  // a second button pressed while one is held takes over
  lastPainted_.reset();  // a press starts a new line
  Image1MouseMove(x, y);
}

void TForm1::Image1MouseMove(std::int32_t x, std::int32_t y) {
  if (ActiveButton == -1) return;
  const std::int32_t zoom = Zoom();
  // Truncating toward zero: up to one zoom step left of or above the view
  // still paints column or row 0.
  const PixelPoint at{ViewToPixel(x, zoom), ViewToPixel(y, zoom)};
  const ColorValue pen = PenColors.at(ActiveButton);
  // Mouse moves come a few pixels apart when the mouse is quick: the pixels
  // between the last one painted and this one are painted too, so a fast
  // drag leaves a solid line. A press alone paints its one pixel.
  if (lastPainted_ && !(*lastPainted_ == at)) {
    DrawLine(GetPicture(), *lastPainted_, at, pen);
  } else {
    GetPicture().SetPixel(at.x, at.y, pen);
  }
  lastPainted_ = at;
}

void TForm1::Image1MouseUp() {
  // Releasing any button ends painting, even with another still held.
  ActiveButton = -1;
  lastPainted_.reset();
}

void TForm1::ToolPress(Qt::MouseButton button, std::int32_t x, std::int32_t y, Qt::KeyboardModifiers modifiers) {
  // Ctrl+click with the pen or the bucket picks the pixel's colour for that
  // button's pen; Alt+click does with any tool, where the window manager
  // lets it through (many take Alt+drag for moving windows). The shape tools
  // keep Ctrl for their own use.
  const bool ctrlPicks = CurrentTool == Tool::kPen || CurrentTool == Tool::kBucket;
  if (CurrentTool == Tool::kEyedropper || (modifiers & Qt::AltModifier) ||
      (ctrlPicks && (modifiers & Qt::ControlModifier))) {
    PickPenColor(button, x, y);
    return;
  }
  if (PaintRefusal) {
    if (const std::optional<QString> why = PaintRefusal()) {
      emit StatusMessage(*why);
      return;
    }
  }
  if (CurrentTool == Tool::kSelect) {
    Selection->Press(button, x, y, modifiers);
    return;
  }
  const int pen = PenIndexFor(button);
  if (pen < 0) return;
  const std::int32_t zoom = Zoom();
  const PixelPoint at{ViewToPixel(x, zoom), ViewToPixel(y, zoom)};
  switch (CurrentTool) {
    case Tool::kBucket: {
      const StepScope step(History, tr("Bucket Fill"));
      if (x >= 0 && y >= 0) BucketFill(GetPicture(), at, PenColors[static_cast<std::size_t>(pen)]);
      return;
    }
    case Tool::kLine:
    case Tool::kRectangle:
    case Tool::kEllipse:
      if (!strokeOpen_) {
        History->Begin(CurrentTool == Tool::kLine        ? tr("Line")
                       : CurrentTool == Tool::kRectangle ? tr("Rectangle")
                                                         : tr("Ellipse"));
        strokeOpen_ = true;
      }
      ActiveButton = pen;
      shapeStart_ = at;
      shapeFilled_ = (modifiers & Qt::ShiftModifier) != 0;
      DrawShape(at, modifiers);
      return;
    default:
      // The pen: one step from the press that starts painting to the
      // release that ends it.
      if (!strokeOpen_) {
        History->Begin(tr("Paint"));
        strokeOpen_ = true;
      }
      Image1MouseDown(button, x, y);
      return;
  }
}

void TForm1::ToolMove(std::int32_t x, std::int32_t y, Qt::KeyboardModifiers modifiers) {
  if (CurrentTool == Tool::kSelect) {
    Selection->Move(x, y);
    return;
  }
  if (CurrentTool == Tool::kLine || CurrentTool == Tool::kRectangle || CurrentTool == Tool::kEllipse) {
    if (ActiveButton == -1) return;
    const std::int32_t zoom = Zoom();
    // The shape so far goes, and the one to the new place is drawn. Ctrl is
    // read at every move, so pressing or letting it go mid-drag takes effect
    // at the next one.
    History->RevertOpenStep();
    DrawShape(PixelPoint{ViewToPixel(x, zoom), ViewToPixel(y, zoom)}, modifiers);
    return;
  }
  Image1MouseMove(x, y);
}

void TForm1::ToolRelease() {
  if (CurrentTool == Tool::kSelect) Selection->Release();
  Image1MouseUp();
  if (strokeOpen_) {
    strokeOpen_ = false;
    History->End();
  }
}

void TForm1::DrawShape(PixelPoint to, Qt::KeyboardModifiers modifiers) {
  const ColorValue pen = PenColors.at(ActiveButton);
  Picture& picture = GetPicture();
  const bool constrained = (modifiers & Qt::ControlModifier) != 0;
  if (CurrentTool == Tool::kLine) {
    DrawLine(picture, shapeStart_, constrained ? SnapLineEnd(shapeStart_, to) : to, pen);
    return;
  }
  if (constrained) to = SquareCorner(shapeStart_, to);
  if (CurrentTool == Tool::kEllipse) {
    if (shapeFilled_) {
      DrawFilledEllipse(picture, shapeStart_, to, pen);
    } else {
      DrawEllipseOutline(picture, shapeStart_, to, pen);
    }
  } else if (shapeFilled_) {
    DrawFilledRect(picture, shapeStart_, to, pen);
  } else {
    DrawRectOutline(picture, shapeStart_, to, pen);
  }
}

void TForm1::PickPenColor(Qt::MouseButton button, std::int32_t x, std::int32_t y) {
  const int pen = PenIndexFor(button);
  const std::int32_t zoom = Zoom();
  const PixelPoint at{ViewToPixel(x, zoom), ViewToPixel(y, zoom)};
  if (pen < 0 || x < 0 || y < 0 || !GetPicture().Contains(at.x, at.y)) return;
  PenColors[static_cast<std::size_t>(pen)] = GetPicture().GetPixel(at.x, at.y);
  emit PensChanged();
}

void TForm1::Button3Click() {
  if (PaintRefusal) {
    if (const std::optional<QString> why = PaintRefusal()) {
      emit StatusMessage(*why);
      return;
    }
  }
  Picture& picture = GetPicture();
  // The colour stays the brush, so a later growth adds area in it.
  picture.SetBrushColor(PenColors[0]);
  picture.FillRect(0, 0, PicWidth, PicHeight);
}

}  // namespace tessaline
