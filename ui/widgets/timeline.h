#pragma once
// The timeline: a row for each layer, the top layer first, with its eye
// (shown or hidden), its lock and its name; a column for each frame, its
// number and duration in the header; in each cell a small picture of the
// cel. The current cel is the table's current cell.
//
// The timeline only shows and asks: a click on a cell, on an eye or a
// lock, a double-click on a layer's name or a frame's header, a frame's or
// a layer's header dragged to another place, and the context menu all go
// out as signals, and the window answers by changing the sprite (as one
// undo step each) and showing it again.

#include <QWidget>
#include <vector>

#include "core/color.h"
#include "core/sprite.h"
#include "core/sprite_document.h"

class QMenu;
class QTableWidget;

namespace tessaline {

class Timeline : public QWidget {
  Q_OBJECT

 public:
  // The table's first columns, before the frames'.
  static constexpr int kEyeColumn = 0;
  static constexpr int kLockColumn = 1;
  static constexpr int kFirstFrameColumn = 2;
  // A cel's picture is drawn at most this many pixels wide and high.
  static constexpr int kThumbnailSide = 32;

  explicit Timeline(QWidget* parent = nullptr);

  // Shows the sprite, `current` as the current cel. A cel's small picture
  // samples at most kThumbnailSide x kThumbnailSide of its pixels, so the
  // timeline costs the same for any size of sprite.
  void ShowSprite(const Sprite& sprite, CelPlace current, ColorValue transparentColor);
  // The current cel's picture drawn anew from `picture`, while it is being
  // edited.
  void ShowCurrentCel(const Picture& picture, ColorValue transparentColor);

  QTableWidget* Table() const { return table_; }
  // The table's row of `layer`, and the layer of `row`.
  int RowOfLayer(int layer) const { return layers_ - 1 - layer; }
  int LayerOfRow(int row) const { return layers_ - 1 - row; }
  // Where the commands of the context menu go: the window's Frame and
  // Layer menus.
  void SetContextMenus(QMenu* frameMenu, QMenu* layerMenu);

 signals:
  void CelChosen(tessaline::CelPlace place);
  void VisibilityToggled(int layer, bool visible);
  void LockToggled(int layer, bool locked);
  void RenameAsked(int layer);
  void DurationAsked(int frame);
  void FrameMoved(int from, int to);
  void LayerMoved(int from, int to);

 private:
  void Clicked(int row, int column);
  void SectionMoved(bool frames, int logical, int oldVisual, int newVisual);

  QTableWidget* table_ = nullptr;
  QMenu* frameMenu_ = nullptr;
  QMenu* layerMenu_ = nullptr;
  int layers_ = 0;
  int frames_ = 0;
  bool showing_ = false;  // while the table is rebuilt: its signals are ours
};

}  // namespace tessaline
