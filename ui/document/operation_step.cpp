/*
 * Carries out an image operation on the picture and takes it back by running the opposite one, so
 * a step holds no pixels. Undo and redo only hand the step and a direction to
 * EditHistory::ApplyOperation; the step itself touches neither the picture nor the size boxes.
 */
#include "ui/document/operation_step.h"

#include "core/transforms.h"
#include "ui/document/edit_history.h"

namespace tessaline {

// Starts from a copy so that the area carries over: a shift by (3, -2) within a rectangle comes
// back as (-3, 2) within the same rectangle.
ImageOperation ImageOperation::Inverse() const {
  ImageOperation inverse = *this;
  switch (kind) {
    case Kind::kRotateClockwise:
      inverse.kind = Kind::kRotateCounterClockwise;
      break;
    case Kind::kRotateCounterClockwise:
      inverse.kind = Kind::kRotateClockwise;
      break;
    case Kind::kShift:
      inverse.dx = -dx;
      inverse.dy = -dy;
      break;
    case Kind::kFlipHorizontal:
    case Kind::kFlipVertical:
    case Kind::kRotate180:
      break;  // their own inverses
  }
  return inverse;
}

void ImageOperation::ApplyTo(Picture& picture) const {
  const PixelRect whole{0, 0, picture.GetWidth(), picture.GetHeight()};
  const PixelRect& within = area ? *area : whole;
  switch (kind) {
    case Kind::kFlipHorizontal:
      return FlipHorizontal(picture, within);
    case Kind::kFlipVertical:
      return FlipVertical(picture, within);
    case Kind::kRotate180:
      return Rotate180(picture, within);
    case Kind::kShift:
      return ShiftWrap(picture, within, dx, dy);
    case Kind::kRotateClockwise:
      return RotateQuarter(picture, true);
    case Kind::kRotateCounterClockwise:
      return RotateQuarter(picture, false);
  }
}

OperationStep::OperationStep(EditHistory& history, const QString& text, const ImageOperation& operation,
                             const QString& widthBefore, const QString& heightBefore, const QString& widthAfter,
                             const QString& heightAfter)
    : QUndoCommand(text),
      history_(history),
      operation_(operation),
      widthBefore_(widthBefore),
      heightBefore_(heightBefore),
      widthAfter_(widthAfter),
      heightAfter_(heightAfter) {}

void OperationStep::undo() { history_.ApplyOperation(*this, true); }

// QUndoStack::push calls redo at once, when the operation has already run; passing that call on
// would turn a picture by a second quarter.
void OperationStep::redo() {
  if (pushed_) history_.ApplyOperation(*this, false);
  pushed_ = true;
}

}  // namespace tessaline
