#pragma once
// Undo steps for Image > Canvas Size and Image > Scale, which give the
// picture a new grid. Each keeps the change and only what it loses:
//
// - Canvas Size: the pixels a shrink cut off (none when it grows). Undo is
//   the size change back at the same anchor with those pixels written
//   back; redo is the change again. 8192 x 8192 to 8000 keeps 12 MB, where
//   recording the pixels took a copy of the picture and a pass to compare.
// - Scale: nothing when every side is kept or multiplied by a whole number,
//   as the scale back down gives the old pixels exactly; otherwise the old
//   grid itself, moved into the step rather than copied. Undo hands it back
//   to the picture, and redo takes it again.
//
// EditHistory pushes them (EditHistory::RunResize) with the size boxes'
// texts on either side, and counts what they keep against its budget.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/color.h"
#include "core/picture.h"
#include "core/transforms.h"
#include "ui/document/history_step.h"

namespace tessaline {

class EditHistory;

struct PictureResize {
  enum class Kind { kCanvas, kScale };
  Kind kind = Kind::kCanvas;
  // The new size.
  std::int32_t width = 0;
  std::int32_t height = 0;
  // kCanvas: where the old picture stays, and the colour of new pixels.
  Anchor anchor = Anchor::kCenter;
  ColorValue fill = 0;

  // Runs it (core/transforms.h) keeping nothing; fails as those do.
  void ApplyTo(Picture& picture) const;
};

class ResizeStep : public HistoryStep {
 public:
  // `oldWidth` x `oldHeight`: the picture's size before the resize.
  ResizeStep(EditHistory& history, const QString& text, const PictureResize& resize, std::int32_t oldWidth,
             std::int32_t oldHeight);
  ~ResizeStep() override;

  // Resizes the picture, keeping what the undo needs; fails as
  // core/transforms.h does, with the picture and the step as they were.
  void Run(Picture& picture);
  // Takes the picture, in the state Run left, back to the old size and
  // pixels; fails the same way. An expired step does nothing.
  void TakeBack(Picture& picture);

  void SetTexts(const QString& widthBefore, const QString& heightBefore, const QString& widthAfter,
                const QString& heightAfter);
  const QString& WidthText(bool before) const { return before ? widthBefore_ : widthAfter_; }
  const QString& HeightText(bool before) const { return before ? heightBefore_ : heightAfter_; }

  // Pushed after the first Run: the first redo does nothing.
  void undo() override;
  void redo() override;

  std::size_t Bytes() const override;
  bool Expired() const override { return expired_; }
  void Expire(const QString& why) override;

 private:
  EditHistory& history_;
  QString name_;
  PictureResize resize_;
  std::int32_t oldWidth_;
  std::int32_t oldHeight_;
  bool pushed_ = false;
  bool expired_ = false;
  // Canvas Size: the old pixels the resize cut off, while it is done.
  std::vector<ColorValue> cut_;
  // Scale that cannot be taken back by scaling: the old grid, while done.
  std::shared_ptr<const std::vector<ColorValue>> old_;
  QString widthBefore_, heightBefore_, widthAfter_, heightAfter_;
};

}  // namespace tessaline
