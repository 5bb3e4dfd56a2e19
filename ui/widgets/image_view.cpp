#include "ui/widgets/image_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/calc_color_view.h"
#include "core/selection.h"
#include "ui/widgets/checkerboard.h"
#include "ui/widgets/qt_color.h"
#include "ui/widgets/view_mapping.h"

namespace tessaline {
namespace {

// Screen rows drawn per strip: bounds the buffer by the view's visible width
// whatever the exposed height.
constexpr int kStripRows = 64;

constexpr QRgb kGridColor = 0xFF808080u;
// The grid shows where a picture pixel takes this many screen pixels.
constexpr int kGridFromScale = 4;
// Tile borders stand out from the grey pixel grid and from the greys of the
// checkerboard.
constexpr QRgb kTileGridColor = 0xFF1E90FFu;
// A tile smaller than this on the screen would be all border.
constexpr int kTileGridFromSide = 3;

// The onion skin's previous tile shows at this share over what the
// transparent pixel would show: enough to trace, faint enough never to be
// taken for paint.
constexpr int kOnionPercent = 30;

// `color` at `alpha` (0-255) over `below`.
inline QRgb BlendAlpha(QRgb below, QRgb color, int alpha) {
  auto mix = [alpha](int b, int c) { return (b * (255 - alpha) + c * alpha + 127) / 255; };
  return qRgb(mix(qRed(below), qRed(color)), mix(qGreen(below), qGreen(color)), mix(qBlue(below), qBlue(color)));
}

inline QRgb Blend(QRgb below, QRgb above) {
  auto mix = [](int b, int a) { return (b * (100 - kOnionPercent) + a * kOnionPercent + 50) / 100; };
  return qRgb(mix(qRed(below), qRed(above)), mix(qGreen(below), qGreen(above)), mix(qBlue(below), qBlue(above)));
}

QPoint ViewPosition(const QMouseEvent* event) {
  const QPointF p = event->position();
  return QPoint(qFloor(p.x()), qFloor(p.y()));
}

}  // namespace

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
  // Every exposed pixel is painted, so Qt need not clear the background.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  picture_.SetChangeListener([this](const PictureChange& change) { OnPictureChange(change); });
}

QRect ImageView::ViewRectOf(const PixelRect& rect) const {
  const std::int32_t pw = picture_.GetWidth();
  const std::int32_t ph = picture_.GetHeight();
  if (pw <= 0 || ph <= 0 || rect.IsEmpty()) return QRect();
  const ViewSpan xs = StretchedSpan(rect.left, rect.right, width(), pw);
  const ViewSpan ys = StretchedSpan(rect.top, rect.bottom, height(), ph);
  return QRect(QPoint(xs.first, ys.first), QPoint(xs.last - 1, ys.last - 1));
}

void ImageView::SetOptions(const ViewOptions& options) {
  if (options == options_) return;
  options_ = options;
  update();
  emit OptionsChanged();
}

std::optional<PixelPoint> ImageView::PixelAt(int x, int y) const {
  const std::int32_t pw = picture_.GetWidth();
  const std::int32_t ph = picture_.GetHeight();
  if (pw <= 0 || ph <= 0 || x < 0 || y < 0 || x >= width() || y >= height()) return std::nullopt;
  return PixelPoint{StretchedPixel(x, width(), pw), StretchedPixel(y, height(), ph)};
}

void ImageView::SetOnionTile(std::optional<std::int64_t> tile) {
  if (tile == onionTile_) return;
  const std::optional<OnionArea> before = Onion();
  onionTile_ = tile;
  const std::optional<OnionArea> after = Onion();
  if (before) update(ViewRectOf(before->tile));
  if (after) update(ViewRectOf(after->tile));
}

std::optional<ImageView::OnionArea> ImageView::Onion() const {
  if (!options_.onionSkin || !options_.tileGrid || !onionTile_ || *onionTile_ < 1) return std::nullopt;
  const TileGrid grid(options_.tiles, picture_.GetWidth(), picture_.GetHeight());
  const std::optional<PixelRect> tile = grid.Rect(*onionTile_);
  if (!tile) return std::nullopt;
  const PixelRect previous = *grid.Rect(*onionTile_ - 1);
  return OnionArea{*tile, previous.left - tile->left, previous.top - tile->top};
}

void ImageView::OnPictureChange(const PictureChange& change) {
  if (change.resized) {
    pendingAll_ = true;
  } else if (pending_.IsEmpty()) {
    pending_ = change.rect;
  } else {
    pending_.left = std::min(pending_.left, change.rect.left);
    pending_.top = std::min(pending_.top, change.rect.top);
    pending_.right = std::max(pending_.right, change.rect.right);
    pending_.bottom = std::max(pending_.bottom, change.rect.bottom);
  }
  if (!flushPosted_) {
    flushPosted_ = true;
    QMetaObject::invokeMethod(this, &ImageView::FlushChanges, Qt::QueuedConnection);
  }
}

void ImageView::FlushChanges() {
  flushPosted_ = false;
  PixelRect changed = pending_;
  if (pendingAll_) {
    update();
    changed = PixelRect{0, 0, picture_.GetWidth(), picture_.GetHeight()};
  } else if (!pending_.IsEmpty()) {
    update(ViewRectOf(pending_));
    // A change in the tile before the onion skin's shows through it.
    if (const std::optional<OnionArea> onion = Onion()) {
      const PixelRect& t = onion->tile;
      const PixelRect previous{t.left + onion->dx, t.top + onion->dy, t.right + onion->dx, t.bottom + onion->dy};
      if (!Intersect(pending_, previous).IsEmpty()) update(ViewRectOf(t));
    }
  }
  const bool any = pendingAll_ || !pending_.IsEmpty();
  pendingAll_ = false;
  pending_ = PixelRect{};
  if (any) emit PixelsChanged(changed);
}

void ImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Qt already clips to what is visible; intersecting again keeps the strip
  // buffer bounded by the visible part even for a view millions of pixels
  // wide.
  const QRect visible = visibleRegion().boundingRect() & rect();
  for (const QRect& exposed : event->region()) {
    const QRect r = exposed & visible;
    if (!r.isEmpty()) PaintRect(painter, r);
  }
}

void ImageView::SetFrameLayers(std::shared_ptr<const FrameLayers> layers) {
  layers_ = std::move(layers);
  update();
}

void ImageView::PaintRect(QPainter& painter, const QRect& r) {
  const std::int32_t pw = picture_.GetWidth();
  const std::int32_t ph = picture_.GetHeight();
  if (picture_.IsEmpty() || pw <= 0 || ph <= 0) {
    painter.fillRect(r, palette().window());
    return;
  }
  const int viewW = width();
  const int viewH = height();

  // Picture column of every screen column in the rectangle, and the runs of
  // screen columns that show one picture column: each is filled at once.
  std::vector<std::int32_t> column(static_cast<std::size_t>(r.width()));
  for (int i = 0; i < r.width(); ++i) column[i] = StretchedPixel(r.left() + i, viewW, pw);
  struct Run {
    int begin;
    int end;
    std::int32_t column;
  };
  std::vector<Run> runs;
  for (int i = 0; i < r.width(); ++i) {
    if (runs.empty() || runs.back().column != column[i]) runs.push_back({i, i, column[i]});
    runs.back().end = i + 1;
  }

  // The grid: a line of screen pixels at the left and top edge of every
  // picture pixel, drawn into the rows as they are made.
  const bool grid = options_.grid && viewW >= kGridFromScale * pw && viewH >= kGridFromScale * ph;
  std::vector<int> gridColumns;
  if (grid) {
    for (int i = 0; i < r.width(); ++i) {
      const int x = r.left() + i;
      if (x == 0 || column[i] != StretchedPixel(x - 1, viewW, pw)) gridColumns.push_back(i);
    }
  }

  if (strip_.width() < r.width() || strip_.height() < kStripRows) {
    strip_ = QImage(std::max(strip_.width(), r.width()), kStripRows, QImage::Format_RGB32);
  }
  const std::size_t lineBytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);

  const bool checker = options_.checkerboard;
  const bool calc = options_.calculatorColors;
  const ColorValue transparent = TransparentColor();
  const std::optional<OnionArea> onion = Onion();
  // The frame's other layers, while they are of the picture's size: a size
  // change shows the picture alone until they follow it.
  const FrameLayers* frameLayers = nullptr;
  if (layers_) {
    const std::size_t count = static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph);
    const auto fits = [&](const std::vector<std::uint8_t>& v, std::size_t bytes) { return v.empty() || v.size() == bytes; };
    const LayerSandwich& sw = layers_->sandwich;
    if (fits(sw.below, 4 * count) && fits(sw.above, 4 * count) && fits(sw.alpha, count) &&
        fits(layers_->previous, 4 * count) && fits(layers_->next, 4 * count)) {
      frameLayers = layers_.get();
    }
  }
  auto shown = [calc](ColorValue c) { return StoredToQRgb(calc ? CalcAppearance(c) : c); };
  for (int y0 = r.top(); y0 <= r.bottom(); y0 += kStripRows) {
    const int rows = std::min(kStripRows, r.bottom() + 1 - y0);
    std::int32_t lastRow = -1;
    bool lastRowChecked = false;  // the last row drawn has checkerboard pixels
    for (int j = 0; j < rows; ++j) {
      auto* line = reinterpret_cast<QRgb*>(strip_.scanLine(j));
      const int y = y0 + j;
      const std::int32_t py = StretchedPixel(y, viewH, ph);
      if (grid && (y == 0 || py != StretchedPixel(y - 1, viewH, ph))) {
        std::fill(line, line + r.width(), kGridColor);
        lastRow = -1;  // the row below is made anew
        continue;
      }
      // The row above shows the same picture row; a checkerboard changes
      // only at its squares' edges.
      if (py == lastRow && (!lastRowChecked || y % kCheckerSquare != 0)) {
        std::memcpy(line, strip_.constScanLine(j - 1), lineBytes);
        continue;
      }
      lastRow = py;
      lastRowChecked = false;
      const ColorValue* src = picture_.Row(py);
      // The previous tile's row under this one, where the onion skin shows.
      const ColorValue* under =
          onion && py >= onion->tile.top && py < onion->tile.bottom ? picture_.Row(py + onion->dy) : nullptr;
      if (frameLayers != nullptr) {
        // One cel of a frame: each pixel composed with the layers below and
        // above it, as the frame's picture has it, over the checkerboard or
        // the transparent colour; the frames before and after faintly
        // beneath where nothing shows.
        const FrameLayers& layers = *frameLayers;
        const LayerSandwich& sandwich = layers.sandwich;
        const std::size_t rowStart = static_cast<std::size_t>(py) * static_cast<std::size_t>(pw);
        for (const Run& run : runs) {
          const std::size_t i = rowStart + static_cast<std::size_t>(run.column);
          std::uint8_t pixel[4] = {0, 0, 0, 0};
          if (!sandwich.below.empty()) std::memcpy(pixel, &sandwich.below[4 * i], 4);
          const ColorValue c = src[run.column];
          if (c != transparent) {
            const std::uint8_t own[4] = {RedOf(c), GreenOf(c), BlueOf(c),
                                         sandwich.alpha.empty() ? std::uint8_t{255} : sandwich.alpha[i]};
            BlendNormal(pixel, own, sandwich.opacity);
          }
          if (!sandwich.above.empty()) BlendNormal(pixel, &sandwich.above[4 * i], 255);
          const QRgb color = shown(RgbToColor(pixel[0], pixel[1], pixel[2]));
          std::optional<QRgb> ghost;
          if (pixel[3] == 0) {
            for (const std::vector<std::uint8_t>* frame : {&layers.previous, &layers.next}) {
              if (!frame->empty() && (*frame)[4 * i + 3] != 0) {
                const std::uint8_t* g = &(*frame)[4 * i];
                ghost = shown(RgbToColor(g[0], g[1], g[2]));
                break;
              }
            }
          }
          if (pixel[3] == 255) {
            std::fill(line + run.begin, line + run.end, color);
          } else if (checker) {
            for (int x = r.left() + run.begin, end = r.left() + run.end; x < end;) {
              const int squareEnd = std::min(end, (x / kCheckerSquare + 1) * kCheckerSquare);
              QRgb square = BlendAlpha(Checker(x, y), color, pixel[3]);
              if (ghost) square = Blend(square, *ghost);
              std::fill(line + (x - r.left()), line + (squareEnd - r.left()), square);
              x = squareEnd;
            }
          } else {
            QRgb under = BlendAlpha(shown(transparent), color, pixel[3]);
            if (ghost) under = Blend(under, *ghost);
            std::fill(line + run.begin, line + run.end, under);
          }
        }
        for (const int i : gridColumns) line[i] = kGridColor;
        lastRowChecked = checker;
        continue;
      }
      for (const Run& run : runs) {
        const ColorValue c = src[run.column];
        // The previous tile's pixel beneath a transparent one, unless it is
        // transparent too.
        std::optional<QRgb> ghost;
        if (under && c == transparent && run.column >= onion->tile.left && run.column < onion->tile.right) {
          const ColorValue g = under[run.column + onion->dx];
          if (g != transparent) ghost = shown(g);
        }
        if (checker && c == transparent) {
          // A square's width of screen pixels at a time.
          for (int x = r.left() + run.begin, end = r.left() + run.end; x < end;) {
            const int squareEnd = std::min(end, (x / kCheckerSquare + 1) * kCheckerSquare);
            const QRgb square = ghost ? Blend(Checker(x, y), *ghost) : Checker(x, y);
            std::fill(line + (x - r.left()), line + (squareEnd - r.left()), square);
            x = squareEnd;
          }
          lastRowChecked = true;
        } else {
          std::fill(line + run.begin, line + run.end, ghost ? Blend(shown(c), *ghost) : shown(c));
        }
      }
      for (const int i : gridColumns) line[i] = kGridColor;
    }
    painter.drawImage(QPoint(r.left(), y0), strip_, QRect(0, 0, r.width(), rows));
  }
  if (options_.tileGrid) PaintTileGrid(painter, r);
}

void ImageView::PaintTileGrid(QPainter& painter, const QRect& r) {
  const std::int32_t pw = picture_.GetWidth();
  const std::int32_t ph = picture_.GetHeight();
  const TileGrid grid(options_.tiles, pw, ph);
  if (grid.Count() == 0) return;
  const QRect first = ViewRectOf(*grid.Rect(0));
  if (first.width() < kTileGridFromSide || first.height() < kTileGridFromSide) return;
  // Only the tiles that share a pixel with the exposed rectangle: a sheet
  // of small tiles has far more than the screen shows.
  const TileGrid::Span across = grid.ColumnsOver(StretchedPixel(r.left(), width(), pw),
                                                 std::int64_t{StretchedPixel(r.right(), width(), pw)} + 1);
  const TileGrid::Span down = grid.RowsOver(StretchedPixel(r.top(), height(), ph),
                                            std::int64_t{StretchedPixel(r.bottom(), height(), ph)} + 1);
  painter.save();
  painter.setClipRect(r);
  painter.setPen(QPen(QColor::fromRgb(kTileGridColor), 0));
  painter.setBrush(Qt::NoBrush);
  // Each tile's outline on its own outermost screen pixels, so a gap
  // between tiles shows as the picture's pixels between two borders.
  for (std::int64_t row = down.first; row < down.end; ++row) {
    for (std::int64_t column = across.first; column < across.end; ++column) {
      const QRect tile = ViewRectOf(*grid.Rect(row * grid.Columns() + column));
      painter.drawRect(tile.adjusted(0, 0, -1, -1));
    }
  }
  painter.restore();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  const QPoint p = ViewPosition(event);
  TrackOnionTile(p);
  emit MousePressed(event->button(), p.x(), p.y());
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const QPoint p = ViewPosition(event);
  // While a button is held the tile pressed stays the current one, so that
  // a stroke running over the tile's edge does not swap the skin.
  if (event->buttons() == Qt::NoButton) TrackOnionTile(p);
  emit MouseMoved(p.x(), p.y());
}

void ImageView::TrackOnionTile(QPoint at) {
  const std::optional<PixelPoint> pixel = PixelAt(at.x(), at.y());
  if (!pixel) return SetOnionTile(std::nullopt);
  SetOnionTile(TileGrid(options_.tiles, picture_.GetWidth(), picture_.GetHeight()).TileAt(pixel->x, pixel->y));
}

void ImageView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  emit FocusChanged(true);
}

void ImageView::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  emit FocusChanged(false);
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const QPoint p = ViewPosition(event);
  emit MouseReleased(event->button(), p.x(), p.y());
}

}  // namespace tessaline
