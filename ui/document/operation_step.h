#pragma once
// Undo steps that keep an operation instead of pixels: the Image menu's
// flips, turns and shifts. Each is taken back by its inverse (a flip by
// the same flip, a turn by the turn the other way, a shift by the shift
// back), so a flip of an 8192 x 8192 picture costs the history a few bytes
// where its pixels would take 512 MB.
//
// EditHistory pushes them (EditHistory::RunOperation) beside its pixel
// steps; the size boxes' texts on either side go with them, as with those.

#include <QString>
#include <QUndoCommand>
#include <cstdint>
#include <optional>

#include "core/picture.h"

namespace tessaline {

class EditHistory;

struct ImageOperation {
  enum class Kind { kFlipHorizontal, kFlipVertical, kRotateClockwise, kRotateCounterClockwise, kRotate180, kShift };
  Kind kind = Kind::kFlipHorizontal;
  // kShift: to the right and down, wrapping; above INT32_MIN, so that the
  // shift back can be told.
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  // The pixels it moves; none for the whole picture. Quarter turns always
  // turn the whole picture.
  std::optional<PixelRect> area = std::nullopt;

  // The operation that takes this one back.
  ImageOperation Inverse() const;
  // Whether it swaps the picture's width and height.
  bool SwapsSides() const { return kind == Kind::kRotateClockwise || kind == Kind::kRotateCounterClockwise; }
  // Runs it (core/transforms.h); fails as those do, the picture unchanged.
  void ApplyTo(Picture& picture) const;
};

class OperationStep : public QUndoCommand {
 public:
  OperationStep(EditHistory& history, const QString& text, const ImageOperation& operation,
                const QString& widthBefore, const QString& heightBefore, const QString& widthAfter,
                const QString& heightAfter);

  // Pushed after the operation ran: the first redo does nothing.
  void undo() override;
  void redo() override;

  const ImageOperation& Operation() const { return operation_; }
  const QString& WidthText(bool before) const { return before ? widthBefore_ : widthAfter_; }
  const QString& HeightText(bool before) const { return before ? heightBefore_ : heightAfter_; }

  // Where the picture was (HistoryStep::place).
  std::int64_t place = -1;

 private:
  EditHistory& history_;
  ImageOperation operation_;
  QString widthBefore_, heightBefore_, widthAfter_, heightAfter_;
  bool pushed_ = false;
};

}  // namespace tessaline
