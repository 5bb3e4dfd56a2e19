/*
 * Turns the controls' settings into a frame sequence and paints its current step, magnified.
 * Refresh is the centre: it stores the layout, picture size and sequence, brings step_ into the
 * cycle, then lets ShowStep hand a tile or a composed picture to the frame widget and UpdateTimer
 * decide whether the timer runs. Single steps and a zoom change need only ShowStep on the stored
 * sequence; a new range, mode, layout or picture size goes through Refresh. The frame widget reads
 * tile pixels from the view at paint time and holds a picture itself only for a sprite's frame.
 */
#include "ui/widgets/animation_preview.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "core/calc_color_view.h"
#include "core/selection.h"
#include "ui/widgets/checkerboard.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/qt_color.h"

namespace tessaline {

PreviewFrame::PreviewFrame(const ImageView* view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("PreviewFrame"));
  // Every exposed pixel is painted.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Both a click and Tab give the frame the focus, without which keyPressEvent would get no keys.
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(0, 0);
}

void PreviewFrame::ShowPicture(Picture picture, int zoom) {
  // The size is read before the move below empties `picture`. The rectangle starts at 0, 0, so
  // right and bottom are the width and height: 16 x 24 at zoom 4 makes a widget of 64 x 96.
  tile_ = PixelRect{0, 0, picture.GetWidth(), picture.GetHeight()};
  own_ = std::move(picture);
  zoom_ = zoom;
  setFixedSize(tile_->right * zoom_, tile_->bottom * zoom_);
  update();
}

void PreviewFrame::ShowTile(std::optional<PixelRect> tile, int zoom) {
  const bool wasOwn = own_.has_value();
  own_.reset();
  // After a picture of its own, the same rectangle and zoom still need a repaint, as the pixels
  // come from elsewhere; hence wasOwn is noted before the reset.
  if (!wasOwn && tile == tile_ && zoom == zoom_) return;
  tile_ = tile;
  zoom_ = zoom;
  if (tile_) {
    setFixedSize((tile_->right - tile_->left) * zoom_, (tile_->bottom - tile_->top) * zoom_);
  } else {
    setFixedSize(0, 0);
  }
  update();
}

void PreviewFrame::PixelsChanged(const PixelRect& pixels) {
  // An own picture does not change with the view's pixels, so it needs no repaint here.
  if (!tile_ || own_) return;
  const PixelRect shared = Intersect(pixels, *tile_);
  if (shared.IsEmpty()) return;
  // From picture pixels to widget pixels: with a tile at 16, 0 and zoom 4, a change of columns 20
  // to 22 and rows 2 to 3 (ends excluded) repaints 8 x 4 pixels at 16, 8.
  update((shared.left - tile_->left) * zoom_, (shared.top - tile_->top) * zoom_,
         (shared.right - shared.left) * zoom_, (shared.bottom - shared.top) * zoom_);
}

void PreviewFrame::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const Picture& picture = own_ ? *own_ : view_->GetPicture();
  // The picture may have shrunk since the tile was chosen (the preview
  // hears of it at the next turn of the event loop): then there is nothing
  // to show for a moment rather than pixels outside the grid.
  if (!tile_ || picture.IsEmpty() || tile_->right > picture.GetWidth() || tile_->bottom > picture.GetHeight()) {
    painter.fillRect(event->rect(), palette().window());
    return;
  }
  const PixelRect tile = *tile_;
  const bool calc = view_->Options().calculatorColors;
  const ColorValue transparent = view_->TransparentColor();
  for (const QRect& exposed : event->region()) {
    // Clipped to the widget, so that the divisions by zoom_ below give only rows and columns
    // inside the tile.
    const QRect r = exposed & rect();
    if (r.isEmpty()) continue;
    QImage image(r.size(), QImage::Format_RGB32);
    const std::size_t lineBytes = static_cast<std::size_t>(r.width()) * sizeof(QRgb);
    for (int j = 0; j < r.height(); ++j) {
      const int y = r.top() + j;
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(j));
      // The row above shows the same picture row, and the checkerboard
      // changes only at its squares' edges.
      if (j > 0 && y / zoom_ == (y - 1) / zoom_ && y % kCheckerSquare != 0) {
        std::memcpy(line, image.constScanLine(j - 1), lineBytes);
        continue;
      }
      const ColorValue* source = picture.Row(tile.top + y / zoom_) + tile.left;
      // A run of screen pixels per picture pixel.
      for (int x = r.left(); x <= r.right();) {
        const int column = x / zoom_;
        // The first and last runs may be cut by the exposed part: at zoom 4 with r.left() at 6,
        // column 1 runs only from 6 to 8.
        const int end = std::min(r.right() + 1, (column + 1) * zoom_);
        const ColorValue c = source[column];
        QRgb* out = line + (x - r.left());
        // Compared as stored, before CalcAppearance, so the calculator view does not alter which
        // pixels count as transparent.
        if (c == transparent) {
          for (int i = x; i < end; ++i) *out++ = Checker(i, y);
        } else {
          std::fill(out, out + (end - x), StoredToQRgb(calc ? CalcAppearance(c) : c));
        }
        x = end;
      }
    }
    painter.drawImage(r.topLeft(), image);
  }
}

void PreviewFrame::keyPressEvent(QKeyEvent* event) {
  // Arrow keys on the keypad carry KeypadModifier, so it is masked out; with Shift, Ctrl or Alt
  // held the key goes to the base class, which leaves it to the parent.
  if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && KeyHandler && KeyHandler(event->key())) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

AnimationPreview::AnimationPreview(ImageView* view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("AnimationPreview"));
  auto spinBox = [this](const QString& name, int low, int high, int value) {
    auto* box = new QSpinBox(this);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
  };
  const PreviewSettings d;
  const int maxTile = static_cast<int>(kMaxTileNumber);
  FirstBox = spinBox(QStringLiteral("PreviewFirst"), 0, maxTile, d.first);
  LastBox = spinBox(QStringLiteral("PreviewLast"), 0, maxTile, d.last);
  FpsBox = spinBox(QStringLiteral("PreviewFps"), PreviewSettings::kMinFps, PreviewSettings::kMaxFps, d.fps);
  FpsBox->setSuffix(tr(" frames/s"));
  ZoomBox = spinBox(QStringLiteral("PreviewZoom"), PreviewSettings::kMinZoom, PreviewSettings::kMaxZoom, d.zoom);
  ZoomBox->setSuffix(QStringLiteral("x"));
  ModeBox = new QComboBox(this);
  ModeBox->setObjectName(QStringLiteral("PreviewMode"));
  // The order of the items matters: SetSettings picks them by index, 0 and 1, while Settings reads
  // the stored PlayMode.
  ModeBox->addItem(tr("Loop"), static_cast<int>(PlayMode::kLoop));
  ModeBox->addItem(tr("Back and forth"), static_cast<int>(PlayMode::kBackAndForth));
  PlayButton = new QToolButton(this);
  PlayButton->setObjectName(QStringLiteral("PreviewPlay"));
  PlayButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  PlayButton->setToolTip(tr("Play or pause (Space on the frame; Left and Right step a frame)"));
  FrameLabel = new QLabel(this);
  FrameLabel->setObjectName(QStringLiteral("PreviewFrameText"));
  FrameLabel->setWordWrap(true);

  Frame = new PreviewFrame(view_, this);
  Frame->KeyHandler = [this](int key) { return HandleKey(key); };
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(Frame);
  scroll_->setAlignment(Qt::AlignCenter);
  // The frame sets its own fixed size from tile and zoom; the scroll area must not stretch it, but
  // scroll when it is larger.
  scroll_->setWidgetResizable(false);
  scroll_->setMinimumSize(96, 96);

  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("PreviewTimer"));
  Timer->setTimerType(Qt::PreciseTimer);
  connect(Timer, &QTimer::timeout, this, &AnimationPreview::Step);

  auto* range = new QHBoxLayout;
  range->addWidget(FirstBox, 1);
  range->addWidget(new QLabel(tr("to"), this));
  range->addWidget(LastBox, 1);
  auto* form = new QFormLayout;
  // A label of its own: the row's field is a layout, which no label's
  // access key could reach.
  auto* tilesLabel = new QLabel(tr("&Tiles:"), this);
  tilesLabel->setBuddy(FirstBox);
  form->addRow(tilesLabel, range);
  form->addRow(tr("&Speed:"), FpsBox);
  form->addRow(tr("&Mode:"), ModeBox);
  form->addRow(tr("&Zoom:"), ZoomBox);
  auto* playRow = new QHBoxLayout;
  playRow->addWidget(PlayButton);
  playRow->addWidget(FrameLabel, 1);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(scroll_, 1);
  column->addLayout(playRow);

  // A new range or mode starts from its first frame; first..last stays a
  // range whichever box moves.
  connect(FirstBox, &QSpinBox::valueChanged, this, [this](int first) {
    // Setting the other box runs its handler at once, nested in this one. It ends there, since the
    // two are then equal: first 5 with last 3 gives 5 to 5.
    if (LastBox->value() < first) LastBox->setValue(first);
    step_ = 0;
    Refresh();
  });
  connect(LastBox, &QSpinBox::valueChanged, this, [this](int last) {
    if (FirstBox->value() > last) FirstBox->setValue(last);
    step_ = 0;
    Refresh();
  });
  connect(ModeBox, &QComboBox::currentIndexChanged, this, [this] {
    step_ = 0;
    Refresh();
  });
  // Neither speed nor zoom changes the sequence, so step_ stays where it is.
  connect(FpsBox, &QSpinBox::valueChanged, this, [this] { UpdateTimer(); });
  connect(ZoomBox, &QSpinBox::valueChanged, this, [this] { ShowStep(); });
  connect(PlayButton, &QToolButton::clicked, this, &AnimationPreview::TogglePlaying);
  connect(view_, &ImageView::PixelsChanged, this, &AnimationPreview::OnPixelsChanged);
  connect(view_, &ImageView::OptionsChanged, this, [this] {
    // The layout moves the tiles; the calculator's colours only repaint.
    if (view_->Options().tiles != layout_) {
      Refresh();
    } else {
      Frame->update();
    }
  });
  // sequence_ is still empty here, so this sets the button but cannot start the timer; Refresh
  // then fills the sequence.
  SetPlaying(true);
  Refresh();
}

PreviewSettings AnimationPreview::Settings() const {
  PreviewSettings settings;
  settings.first = FirstBox->value();
  settings.last = LastBox->value();
  settings.fps = FpsBox->value();
  settings.mode = static_cast<PlayMode>(ModeBox->currentData().toInt());
  settings.zoom = ZoomBox->value();
  return settings;
}

void AnimationPreview::SetSettings(const PreviewSettings& settings) {
  // The last first, so that a range above the present one is not pulled
  // down to the old last on its way.
  LastBox->setValue(settings.last);
  FirstBox->setValue(settings.first);
  // Matters when the first is above the last: for 7 to 3, setting the first has pushed the last up
  // to 7, and setting it to 3 again pulls the first down, leaving 3 to 3.
  LastBox->setValue(settings.last);
  FpsBox->setValue(settings.fps);
  ModeBox->setCurrentIndex(settings.mode == PlayMode::kBackAndForth ? 1 : 0);
  ZoomBox->setValue(settings.zoom);
}

FrameSequence AnimationPreview::Sequence() const {
  if (PlaysFrames()) {
    const PreviewSettings s = Settings();
    return FrameSequence(s.first, s.last, s.mode, Frames.count());
  }
  const Picture& picture = view_->GetPicture();
  const TileGrid grid(view_->Options().tiles, picture.GetWidth(), picture.GetHeight());
  const PreviewSettings s = Settings();
  return FrameSequence(s.first, s.last, s.mode, grid.Count());
}

// While a sprite's frames play, the number returned is a frame's, not a tile's.
std::optional<std::int64_t> AnimationPreview::CurrentTile() const {
  if (sequence_.IsEmpty()) return std::nullopt;
  return sequence_.TileAt(step_);
}

void AnimationPreview::Refresh() {
  const Picture& picture = view_->GetPicture();
  layout_ = view_->Options().tiles;
  pictureWidth_ = picture.GetWidth();
  pictureHeight_ = picture.GetHeight();
  sequence_ = Sequence();
  // The new cycle may be shorter than the old one, so the step is wrapped before ShowStep looks up
  // its tile.
  step_ = sequence_.Wrap(step_);
  ShowStep();
  UpdateTimer();
}

void AnimationPreview::ShowStep() {
  const int zoom = ZoomBox->value();
  PlayButton->setEnabled(!sequence_.IsEmpty());
  scroll_->setVisible(!sequence_.IsEmpty());
  if (sequence_.IsEmpty()) {
    Frame->ShowTile(std::nullopt, zoom);
    // Tells the two reasons apart: a grid without tiles, or a range that lies outside the tiles
    // there are.
    const TileGrid grid(layout_, pictureWidth_, pictureHeight_);
    if (grid.Count() == 0) {
      FrameLabel->setText(
          tr("The picture holds no whole tile of %1 x %2 pixels.").arg(layout_.width).arg(layout_.height));
    } else {
      FrameLabel->setText(tr("No tile to play: the sheet has tiles 0 to %1, the preview asks for %2 to %3.")
                              .arg(grid.Count() - 1)
                              .arg(FirstBox->value())
                              .arg(LastBox->value()));
    }
    return;
  }
  const std::int64_t tile = sequence_.TileAt(step_);
  if (PlaysFrames()) {
    const int frame = static_cast<int>(tile);
    // The picture is asked for again on each call, which is how an edited cel gets onto the frame.
    Frame->ShowPicture(Frames.picture(frame), zoom);
    // At least 1 ms: a QTimer with interval 0 would fire on every turn of the event loop.
    const int duration = std::max(1, Frames.durationMs(frame));
    FrameLabel->setText(tr("frame %1 of %2, %3 ms").arg(frame).arg(Frames.count()).arg(duration));
    // Each frame for its own duration.
    if (Timer->interval() != duration) Timer->setInterval(duration);
    return;
  }
  // Uses the stored layout and size that sequence_ was built from, so the tile number and the grid
  // belong together.
  Frame->ShowTile(TileGrid(layout_, pictureWidth_, pictureHeight_).Rect(tile), zoom);
  FrameLabel->setText(tr("frame %1 of %2, tile %3")
                          .arg(tile - sequence_.First() + 1)
                          .arg(sequence_.FrameCount())
                          .arg(tile));
}

void AnimationPreview::Step() {
  if (sequence_.IsEmpty()) return;
  step_ = sequence_.Wrap(step_ + 1);
  ShowStep();
}

void AnimationPreview::StepBack() {
  if (sequence_.IsEmpty()) return;
  // From step 0 this passes -1, so Wrap has to bring negative steps into the cycle too.
  step_ = sequence_.Wrap(step_ - 1);
  ShowStep();
}

// playing_ records the user's wish, even while hidden or with nothing to play; UpdateTimer weighs
// it against those, so playing resumes by itself once it can.
void AnimationPreview::SetPlaying(bool playing) {
  playing_ = playing;
  PlayButton->setText(playing_ ? tr("Pause") : tr("Play"));
  PlayButton->setIcon(style()->standardIcon(playing_ ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  UpdateTimer();
}

void AnimationPreview::TogglePlaying() { SetPlaying(!playing_); }

void AnimationPreview::UpdateTimer() {
  // Rounded to the nearest millisecond: 7 frames a second gives 1003 / 7 = 143, where plain
  // division would give 142. The box's minimum of 1 keeps the divisor from being zero.
  const int interval = (1000 + FpsBox->value() / 2) / FpsBox->value();
  // For a sprite's frames ShowStep sets the interval, so it is left alone here.
  if (!PlaysFrames() && Timer->interval() != interval) Timer->setInterval(interval);
  const bool run = playing_ && isVisible() && !sequence_.IsEmpty();
  // Starting an active timer again would begin its interval anew and delay the frame that is due.
  if (run && !Timer->isActive()) Timer->start();
  if (!run) Timer->stop();
}

void AnimationPreview::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  UpdateTimer();
}

// Qt has already cleared the visible state when this event arrives, so UpdateTimer sees
// isVisible() false and stops the timer.
void AnimationPreview::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  UpdateTimer();
}

void AnimationPreview::OnPixelsChanged(const PixelRect& pixels) {
  if (PlaysFrames()) {
    // The frame on show, composed again with the cel being edited.
    if (isVisible()) ShowStep();
    return;
  }
  const Picture& picture = view_->GetPicture();
  // A new size may add, drop or move tiles; anything else repaints only
  // the part of the frame that shows the changed pixels.
  if (picture.GetWidth() != pictureWidth_ || picture.GetHeight() != pictureHeight_) {
    Refresh();
    return;
  }
  Frame->PixelsChanged(pixels);
}

// The result tells keyPressEvent whether to accept the key or pass it on.
bool AnimationPreview::HandleKey(int key) {
  switch (key) {
    case Qt::Key_Space:
      TogglePlaying();
      return true;
    case Qt::Key_Left:
      // Paused before stepping, so that a timer tick does not carry the display on from the frame
      // just chosen.
      SetPlaying(false);
      StepBack();
      return true;
    case Qt::Key_Right:
      SetPlaying(false);
      Step();
      return true;
    default:
      return false;
  }
}

}  // namespace tessaline
