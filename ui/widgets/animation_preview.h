#pragma once
// View > Animation Preview: the sprite sheet's tiles played one after
// another in a dock beside the picture, first to last in reading order,
// looping or back and forth, at 1 to 30 frames a second and a zoom of its
// own, transparent pixels on the checkerboard.
//
// The preview draws from the view's Picture and follows it live: the
// view's gathered changes (ImageView::PixelsChanged) repaint the part of
// the current frame they touch and nothing else, so painting in the main
// view costs the preview a few screen pixels, never a redraw of the sheet.
// A change of the layout, of the picture's size or of the view's colours
// sets the frame up again.
//
// A sprite of several frames plays its own frames instead (SpriteFrames),
// each composed and shown for its own duration; the frame-rate box then
// has no say.
//
// A QTimer steps the frames; it runs only while the preview is shown, is
// playing and has a tile to play. Space on the frame pauses and resumes,
// Left and Right step one frame back or on and pause.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/frame_sequence.h"
#include "core/picture.h"
#include "core/tile_grid.h"
#include "platform/editor_settings.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolButton;

namespace tessaline {

class ImageView;

// One tile of the picture at a whole-number zoom, transparent pixels on the
// checkerboard; it paints only the part of itself that is exposed.
class PreviewFrame : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewFrame(const ImageView* view, QWidget* parent = nullptr);

  // The tile to show, and the zoom; nothing shows an empty frame.
  void ShowTile(std::optional<PixelRect> tile, int zoom);
  // A picture of its own to show whole (a sprite's frame), in place of a
  // tile of the view's picture.
  void ShowPicture(Picture picture, int zoom);
  // Repaints the part of the frame that shows picture pixels [pixels).
  void PixelsChanged(const PixelRect& pixels);
  // Space, Left and Right go here first; true when it took the key. The
  // keys would otherwise scroll the scroll area the frame sits in.
  std::function<bool(int key)> KeyHandler;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const ImageView* view_;
  std::optional<Picture> own_;
  std::optional<PixelRect> tile_;
  int zoom_ = 1;
};

class AnimationPreview : public QWidget {
  Q_OBJECT

 public:
  explicit AnimationPreview(ImageView* view, QWidget* parent = nullptr);

  // A sprite's frames to play in place of the sheet's tiles, while it has
  // more than one: how many, each one's picture (its layers composed) and
  // duration in milliseconds. Unset plays the tiles.
  struct SpriteFrames {
    std::function<int()> count;
    std::function<Picture(int frame)> picture;
    std::function<int(int frame)> durationMs;
  };
  SpriteFrames Frames;
  // The sprite changed (a frame added, a cel edited, another document):
  // the frames are taken afresh.
  void FramesChanged() { Refresh(); }

  PreviewSettings Settings() const;
  // Values out of range are brought into it, and a first tile above the
  // last becomes the last.
  void SetSettings(const PreviewSettings& settings);

  bool IsPlaying() const { return playing_; }
  // What plays, as the view's picture and layout stand now.
  FrameSequence Sequence() const;
  // The tile on show; none while nothing plays.
  std::optional<std::int64_t> CurrentTile() const;

  // The controls, by object name for tests.
  QSpinBox* FirstBox = nullptr;
  QSpinBox* LastBox = nullptr;
  QSpinBox* FpsBox = nullptr;
  QComboBox* ModeBox = nullptr;
  QSpinBox* ZoomBox = nullptr;
  QToolButton* PlayButton = nullptr;
  // "frame 3 of 8, tile 5", or why nothing plays.
  QLabel* FrameLabel = nullptr;
  PreviewFrame* Frame = nullptr;
  QTimer* Timer = nullptr;

 public slots:
  // The next frame and the one before (the timer runs Step).
  void Step();
  void StepBack();
  void SetPlaying(bool playing);
  void TogglePlaying();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Takes the settings, the picture's size and the layout afresh: the
  // sequence, the frame on show, the label, the timer.
  void Refresh();
  void ShowStep();
  void UpdateTimer();
  void OnPixelsChanged(const PixelRect& pixels);
  bool HandleKey(int key);
  // Whether the sprite's frames play now.
  bool PlaysFrames() const { return Frames.count && Frames.count() > 1; }

  ImageView* view_;
  QScrollArea* scroll_ = nullptr;
  bool playing_ = true;
  // The step within the sequence's cycle.
  std::int64_t step_ = 0;
  // What Refresh last set up, to tell a change that moves the tiles from
  // one inside them.
  FrameSequence sequence_{0, -1, PlayMode::kLoop, 0};
  TileLayout layout_;
  std::int32_t pictureWidth_ = -1;
  std::int32_t pictureHeight_ = -1;
};

}  // namespace tessaline
