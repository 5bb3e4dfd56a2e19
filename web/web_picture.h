#pragma once
// The page's editor picture: a Picture with the drawing tools the page
// offers, an undo history of snapshots and the rectangle the view must
// redraw. A snapshot is a copy of the Picture, whose grid is shared until
// the next change copies it, so taking one costs nothing and each step
// keeps one grid; the history is bounded by those grids' bytes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "core/color.h"
#include "core/drawing.h"
#include "core/picture.h"

namespace tessaline::web {

class WebPicture {
 public:
  // The history's bound: older steps go first; the latest one is always
  // kept, however large its picture.
  static constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;

  explicit WebPicture(Picture picture, ColorValue transparentColor = TransparentMarker);

  const Picture& Get() const { return picture_; }
  ColorValue TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(ColorValue color) { transparentColor_ = color; }

  // A stroke: the drawing calls between Begin and End are one undo step.
  // Outside them each drawing call is a step of its own. A step that
  // leaves every pixel's colour as it was is no step.
  void Begin();
  void End();

  void Pen(PixelPoint at, ColorValue color);
  void Line(PixelPoint from, PixelPoint to, ColorValue color);
  void Rectangle(PixelPoint a, PixelPoint b, ColorValue color, bool filled);
  void Fill(PixelPoint seed, ColorValue color);

  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // The pixels changed since the last call (the whole picture after an
  // undo or a redo), or nothing.
  std::optional<PixelRect> TakeChanged();

 private:
  // Around one drawing call: opens a step unless a stroke is open, and
  // closes it after the call.
  template <typename Draw>
  void Step(Draw&& draw);
  void OpenStep();
  void CloseStep();
  void Restore(const Picture& snapshot);
  void Touch(const PixelRect& rect);
  void Listen();
  void TrimHistory();
  // Whether the open step changed a pixel's colour.
  bool StepChangedPixels() const;

  Picture picture_;
  ColorValue transparentColor_;
  std::deque<Picture> undo_;
  std::deque<Picture> redo_;
  // The picture as it was when the open step began, and the pixels
  // written since (with their old colours or new ones).
  std::optional<Picture> before_;
  PixelRect stepRect_;
  bool inStroke_ = false;
  PixelRect changed_;
};

}  // namespace tessaline::web
