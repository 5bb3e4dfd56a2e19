#pragma once
// The Select tool: a rectangle of the picture, its pixels moved or copied
// with the mouse and the arrow keys, the clipboard's Cut, Copy and Paste,
// Delete and Crop to Selection.
//
// Moving pixels lifts them: they float, as a Picture of their own placed
// anywhere that keeps a row and a column over the picture, and the place
// they came from takes the transparent colour (a copy leaves it as it
// was). The picture always shows them where they float, so the statements,
// Save and the view see what the user sees; what lies outside the picture
// is kept while they float and cut off when they land.
//
// Everything from the lift to the drop is ONE undo step. Each move takes
// the picture back to where the step began (EditHistory::RevertOpenStep)
// and draws the floating pixels at their new place; the steps merge under
// kSelectionMerge. The pixels land (the step ends) on Enter, a click
// outside them, another tool, or any step not the tool's own; undo, redo,
// a new document and a change of the picture's size end the selection
// itself.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/drawing.h"
#include "core/picture.h"

namespace tessaline {

class SelectionFrame;
class TForm1;

class SelectionTool : public QObject {
  Q_OBJECT

 public:
  explicit SelectionTool(TForm1& form);

  bool HasSelection() const;
  bool IsFloating() const { return floating_.has_value(); }
  // Where the selection is, in picture pixels: while the pixels float,
  // where they float (perhaps partly outside the picture); else a part of
  // the picture. Empty when nothing is selected.
  PixelRect Rect() const;

  // The Select tool's mouse, in view coordinates. A left press inside the
  // selection moves it (with Ctrl, a copy of it); elsewhere it drops what
  // floats and drags out a new rectangle; a click without a drag selects
  // nothing. With Shift, a press selects the tile under it (View > Tile
  // Settings), or nothing outside every whole tile.
  void Press(Qt::MouseButton button, int viewX, int viewY, Qt::KeyboardModifiers modifiers);
  void Move(int viewX, int viewY);
  void Release();

  // Edit > Select All and Deselect.
  void SelectAll();
  void Deselect();
  // The floating pixels land where they are; the rectangle stays selected.
  void Drop();
  // After undo, redo or another document: nothing floats (the picture
  // already shows what the step left) and nothing is selected.
  void Forget();
  // Moves the selection's pixels by `delta`, lifting them first.
  void MoveBy(PixelPoint delta);

  // The selected pixels as the picture shows them; none when nothing is
  // selected.
  std::optional<Picture> SelectedPicture() const;

  // Edit > Copy: the selection to the clipboard as a PNG (transparent
  // pixels at alpha 0) and as an image other programs read.
  void Copy() const;
  // Edit > Cut and Delete: Copy (for Cut), then the selection takes the
  // transparent colour, one undo step.
  void Cut();
  void DeleteSelected();
  // Edit > Paste: the clipboard's picture floats at the top left of the
  // part of the picture in sight; the picture keeps its size.
  void Paste();
  // Image > Crop to Selection: the picture becomes the selected part.
  void CropToSelection();

  // For transforms of the selection (flips, turns): lifts the selection if
  // it does not float yet (one undo step named `stepName` from there to the
  // drop), lets `op` change the floating pixels, and draws them again, about
  // the same centre when their size changed. False when nothing is
  // selected; the picture is then unchanged.
  bool ApplyToSelection(const QString& stepName, const std::function<void(Picture& floating)>& op);

 signals:
  // The selection appeared, went, moved, began or ended floating.
  void Changed();

 protected:
  // The arrow keys and Enter on the view; the view's size for the frame.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Floating {
    Picture pixels;
    PixelPoint at;
    // What the lift takes away from the picture (cleared to the
    // transparent colour); empty for a copy or a paste.
    PixelRect origin;
    // Twice the centre at the lift, moved with the pixels: turns go about
    // it, so four quarter turns end where they began.
    std::int64_t centreX2 = 0;
    std::int64_t centreY2 = 0;
  };

  PixelPoint PixelAt(int viewX, int viewY) const;
  void SelectTileAt(PixelPoint at);
  // Moves the floating pixels to `to`, kept overlapping the picture; false
  // when they were there already.
  bool PlaceAt(PixelPoint to);
  void SetRect(const PixelRect& rect);
  // Floats the selected part of the picture; with `copy` its place keeps
  // its pixels. The step that follows is named `stepName`.
  void Lift(const QString& stepName, bool copy);
  void StartFloating(Floating floating, const QString& stepName);
  // Draws the floating pixels at their place within the tool's step.
  void Render();
  // A step not the tool's own was recorded, undone or redone.
  void OtherStep();
  void Update();

  TForm1& form_;
  PixelRect rect_;  // while nothing floats
  std::optional<Floating> floating_;
  QString stepName_;
  // The picture shows the floating pixels through a step of the tool's
  // own that may still be going on.
  bool inPicture_ = false;
  bool rendering_ = false;
  // The picture's size when the selection was made.
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;

  enum class Drag { kNone, kSelecting, kMoving };
  Drag drag_ = Drag::kNone;
  PixelPoint dragStart_;
  PixelPoint floatStart_;
  bool dragged_ = false;

  SelectionFrame* frame_ = nullptr;
  QTimer ants_;
};

}  // namespace tessaline
