#pragma once
// Image1: the view of the Picture, which it owns for the whole run.
//
// The view draws the Picture stretched to its own size (the size change
// makes that the Picture's size times the zoom, so each picture pixel is a
// zoom x zoom block), without blending. It draws only what is exposed, a
// strip of screen rows at a time, so its cost follows the exposed area and
// never the size of the Picture or the zoom: a zoomed copy of a 4096 x 4096
// picture at zoom 20 would take 6.7 GB.
//
// Pixel writes mark only the screen squares they touched. The writes of one
// event handler (a reader writes every pixel one by one) are gathered into
// one bounding rectangle in constant time each and handed to Qt once, after
// the handler has returned.
//
// Mouse presses, moves and releases go out as signals in view coordinates;
// while a button is held the view keeps getting them wherever the mouse is
// (Qt's implicit grab). A click, or Tab, gives the view the keyboard focus,
// so that after painting the tool keys and Ctrl+Z act on the picture
// rather than on whatever text field had the focus before.
//
// With the onion skin on (and the tile grid showing), the tile under the
// cursor, or the one pressed while a button is held, shows the tile before
// it faintly beneath its transparent pixels: an animator sees the previous
// frame while drawing the next. Only the view shows it; the picture never
// holds it.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/picture.h"
#include "core/drawing.h"
#include "core/sprite_document.h"
#include "core/tile_grid.h"

namespace tessaline {

// How the view draws the picture, beyond its pixels' own colours.
struct ViewOptions {
  // Lines between the picture pixels, where each takes 4 screen pixels or
  // more.
  bool grid = false;
  // Pixels of the transparent colour as a grey and white checkerboard.
  bool checkerboard = false;
  // Every pixel as the calculator shows it (five bits a channel).
  bool calculatorColors = false;
  // The borders of a sprite sheet's whole tiles, in a colour of their own,
  // where a tile takes 3 screen pixels or more each way.
  bool tileGrid = false;
  // The tiles' layout: the tile grid, the status bar's tile and the Select
  // tool's Shift+click all go by it.
  TileLayout tiles;
  // The previous tile beneath the current tile's transparent pixels; only
  // while the tile grid shows.
  bool onionSkin = false;
  friend bool operator==(const ViewOptions&, const ViewOptions&) = default;
};

// When the picture is one cel of a sprite's frame: the layers it goes
// between, and for the onion skin the frames before and after it composed
// (RGBA, four bytes a pixel; empty when not shown).
struct FrameLayers {
  LayerSandwich sandwich;
  std::vector<std::uint8_t> previous;
  std::vector<std::uint8_t> next;
};

class ImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  Picture& GetPicture() { return picture_; }
  const Picture& GetPicture() const { return picture_; }

  // The screen rectangle that shows picture pixels [rect) at the current
  // view size.
  QRect ViewRectOf(const PixelRect& rect) const;

  const ViewOptions& Options() const { return options_; }
  void SetOptions(const ViewOptions& options);
  // Where the checkerboard learns the transparent colour, at each paint.
  void SetTransparentSource(std::function<ColorValue()> source) { transparentSource_ = std::move(source); }
  // The transparent colour as the checkerboard takes it.
  ColorValue TransparentColor() const { return transparentSource_ ? transparentSource_() : TransparentMarker; }

  // The picture shown as one cel of a frame, between the other layers
  // (each pixel composed as it is drawn, so painting costs what it costs
  // alone); null for a picture alone. Repaints the whole view.
  void SetFrameLayers(std::shared_ptr<const FrameLayers> layers);
  const FrameLayers* GetFrameLayers() const { return layers_.get(); }

  // Hands the gathered changes to Qt now rather than at the next turn of the
  // event loop.
  void FlushChanges();

  // The tile the onion skin is drawn in: the one last pressed while a button
  // is held, else the one under the cursor; none over no whole tile.
  std::optional<std::int64_t> OnionTile() const { return onionTile_; }

 signals:
  // The picture's changed pixels, gathered as for the repaint: once per
  // turn of the event loop however many pixels a handler wrote, the whole
  // picture after a size change. Other views of the picture follow it this
  // way, since the Picture has one listener and it is this view.
  void PixelsChanged(const tessaline::PixelRect& pixels);
  // SetOptions changed something.
  void OptionsChanged();
  void MousePressed(Qt::MouseButton button, int x, int y);
  void MouseMoved(int x, int y);
  void MouseReleased(Qt::MouseButton button, int x, int y);
  // The view took or lost the keyboard focus.
  void FocusChanged(bool focused);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void OnPictureChange(const PictureChange& change);
  void PaintRect(class QPainter& painter, const QRect& rect);
  void PaintTileGrid(class QPainter& painter, const QRect& rect);
  // The picture pixel at view position (x, y), as the drawing maps it;
  // nothing outside the view.
  std::optional<PixelPoint> PixelAt(int x, int y) const;
  void SetOnionTile(std::optional<std::int64_t> tile);
  // The onion skin's tile from a press or a move at view position `at`.
  void TrackOnionTile(QPoint at);
  // Where the onion skin shows: the current tile's pixels, and where the
  // tile before it lies relative to them; nothing while it does not show.
  struct OnionArea {
    PixelRect tile;
    std::int32_t dx = 0;  // the previous tile's left less the current one's
    std::int32_t dy = 0;
  };
  std::optional<OnionArea> Onion() const;

  Picture picture_;
  ViewOptions options_;
  std::function<ColorValue()> transparentSource_;
  PixelRect pending_;        // changed pixels not yet handed to Qt
  bool pendingAll_ = false;  // the whole view (a size change)
  bool flushPosted_ = false;
  QImage strip_;             // reused buffer for a strip of screen rows
  std::optional<std::int64_t> onionTile_;
  std::shared_ptr<const FrameLayers> layers_;
};

}  // namespace tessaline
