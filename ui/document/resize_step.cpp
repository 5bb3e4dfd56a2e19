/*
 * Resizes a picture while keeping what the way back needs. Run and TakeBack alternate: Run fills
 * cut_ or old_, TakeBack uses that and empties it, so the step holds pixels only while its resize
 * is in force. Undo and redo reach them through EditHistory::ApplyResize.
 */
#include "ui/document/resize_step.h"

#include <utility>

#include "ui/document/edit_history.h"

namespace tessaline {

void PictureResize::ApplyTo(Picture& picture) const {
  if (kind == Kind::kCanvas) {
    ResizeCanvas(picture, width, height, anchor, fill);
  } else {
    ScaleNearest(picture, width, height);
  }
}

ResizeStep::ResizeStep(EditHistory& history, const QString& text, const PictureResize& resize,
                       std::int32_t oldWidth, std::int32_t oldHeight)
    : HistoryStep(text),
      history_(history),
      name_(text),
      resize_(resize),
      oldWidth_(oldWidth),
      oldHeight_(oldHeight) {
  history_.Registered(this);
}

// The history is given this object's address at construction, so it must outlive the step and be
// told when the address goes.
ResizeStep::~ResizeStep() { history_.Unregistered(this); }

void ResizeStep::Run(Picture& picture) {
  if (resize_.kind == PictureResize::Kind::kCanvas) {
    // Collected in a local and moved to cut_ after the resize, so that a throw leaves the step
    // unchanged.
    std::vector<ColorValue> cut;
    ResizeCanvas(picture, resize_.width, resize_.height, resize_.anchor, resize_.fill, expired_ ? nullptr : &cut);
    cut_ = std::move(cut);
    return;
  }
  // 16 x 16 to 32 x 48 keeps nothing; 16 x 16 to 24 x 24 keeps the old 256 pixels.
  if (ScaleIsInvertible(oldWidth_, oldHeight_, resize_.width, resize_.height) || expired_) {
    ScaleNearest(picture, resize_.width, resize_.height);
    return;
  }
  // The picture lets go of its grid for the scaled one; the step keeps it.
  std::shared_ptr<const std::vector<ColorValue>> old = picture.SharedPixels();
  ScaleNearest(picture, resize_.width, resize_.height);
  old_ = std::move(old);
}

void ResizeStep::TakeBack(Picture& picture) {
  if (expired_) return;
  if (resize_.kind == PictureResize::Kind::kCanvas) {
    UncutCanvas(picture, oldWidth_, oldHeight_, resize_.anchor, cut_);
    // Redo cuts them again.
    std::vector<ColorValue>().swap(cut_);
  } else if (old_ != nullptr) {
    picture.ReplaceShared(oldWidth_, oldHeight_, old_);
    old_.reset();  // the picture's alone again: its next change needs no copy
  } else {
    // No grid was kept, so Run found the scale invertible: 48 x 48 goes back to 16 x 16.
    ScaleNearest(picture, oldWidth_, oldHeight_);
  }
}

void ResizeStep::SetTexts(const QString& widthBefore, const QString& heightBefore, const QString& widthAfter,
                          const QString& heightAfter) {
  widthBefore_ = widthBefore;
  heightBefore_ = heightBefore;
  widthAfter_ = widthAfter;
  heightAfter_ = heightAfter;
}

void ResizeStep::undo() { history_.ApplyResize(*this, true); }

void ResizeStep::redo() {
  if (pushed_) history_.ApplyResize(*this, false);
  pushed_ = true;
}

std::size_t ResizeStep::Bytes() const {
  std::size_t bytes = cut_.capacity() * sizeof(ColorValue);
  if (old_ != nullptr) bytes += old_->capacity() * sizeof(ColorValue);
  return bytes;
}

void ResizeStep::Expire(const QString& why) {
  expired_ = true;
  // Swapping with a temporary frees the memory; clear() would keep the capacity, which Bytes
  // counts.
  std::vector<ColorValue>().swap(cut_);
  old_.reset();
  // Built from name_ rather than the current text, so a second call replaces the reason instead of
  // adding another.
  setText(name_ + QStringLiteral(" (") + why + QLatin1Char(')'));
}

}  // namespace tessaline
