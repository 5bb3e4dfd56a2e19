#pragma once
// The edited picture: a grid of 24-bit colours with its own width and height.
//
// Every stored pixel has a zero top byte; GetPixel returns exactly what was
// stored, which the statement writers rely on when they compare a pixel with
// the transparent colour. Values handed in are resolved first (system
// colours, see system_colors.h).
//
// After every change the Picture tells its listener which pixels changed, so
// a view can repaint just those. The notice is one call with a rectangle;
// it must stay cheap because the readers write pixel by pixel.
//
// The grid may be shared, unchanged, with a reader on another thread (the
// recovery file's writer, SharedPixels): the Picture copies it before its
// next change while the reader still holds it, and never otherwise. Copies
// of a Picture share the grid the same way.

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/color.h"
#include "core/system_colors.h"

namespace tessaline {

// A rectangle of pixels, right and bottom exclusive.
struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PictureChange {
  PixelRect rect;        // the pixels that changed (the whole grid on a resize)
  bool resized = false;  // width or height changed
};

class Picture;

// Told before every change of a Picture, with the rectangle of pixels (in
// the Picture's coordinates at that moment) whose colours the change may
// overwrite or drop, so that it can keep them. An undo history records
// steps this way (picture_edit.h).
class ChangeRecorder {
 public:
  virtual ~ChangeRecorder() = default;
  virtual void BeforeChange(const Picture& picture, const PixelRect& rect) = 0;
};

class Picture {
 public:
  // The largest side a grid may have. 8192 x 8192 pixels take 256 MB; the
  // calculator's screens are a few hundred pixels wide, so this leaves room
  // for any real picture while a mistyped size is refused before allocating.
  static constexpr std::int32_t kMaxSide = 8192;

  using ChangeListener = std::function<void(const PictureChange&)>;

  Picture() = default;
  Picture(const Picture&) = default;
  Picture& operator=(const Picture&) = default;
  // A move copies: the grid is shared, not copied, and the Picture moved
  // from stays whole.
  Picture(Picture&& other) : Picture(static_cast<const Picture&>(other)) {}
  Picture& operator=(Picture&& other) { return *this = static_cast<const Picture&>(other); }

  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetHeight() const { return height_; }

  // Each call stands alone and keeps the overlapping pixels at the top left;
  // new area takes the resolved BrushColor. Setting the present value does
  // nothing. A negative value or one above kMaxSide fails (OutOfResources for
  // too large, Failure for negative) and leaves the Picture unchanged.
  void SetWidth(std::int32_t w);
  void SetHeight(std::int32_t h);
  // Both sides at once, as SetWidth then SetHeight would leave them, in one
  // pass over the grid; fails as they do, and then changes nothing.
  void SetSize(std::int32_t w, std::int32_t h);
  // Size changes move the rows within the grid's memory and keep it when
  // the grid shrinks, so that a size typed digit by digit ("8", "80", ...,
  // "8000") grows back into it. This hands back what a grid holds beyond
  // four times its size, once such a change is over.
  void ReleaseSpareMemory();

  // Outside the grid: 0xFFFFFFFF, a value no pixel holds.
  ColorValue GetPixel(std::int32_t x, std::int32_t y) const {
    if (!Contains(x, y)) return 0xFFFFFFFFu;
    return (*grid_)[Index(x, y)];
  }

  // Stores the resolved colour; a position outside the grid changes nothing.
  void SetPixel(std::int32_t x, std::int32_t y, ColorValue c) {
    if (!Contains(x, y)) return;
    if (recorder_ != nullptr) recorder_->BeforeChange(*this, PixelRect{x, y, x + 1, y + 1});
    Writable()[Index(x, y)] = ResolveColor(c);
    Notify(PixelRect{x, y, x + 1, y + 1}, false);
  }

  ColorValue BrushColor() const { return brush_; }
  void SetBrushColor(ColorValue c) { brush_ = c; }

  // Paints the part of [left, right) x [top, bottom) that lies in the grid.
  void FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

  // Replaces size and pixels at once, as a load does. `pixels` holds
  // width x height colours row by row; they are resolved as by SetPixel.
  // BrushColor stays. Fails like a size change beyond the bound, and then
  // leaves the Picture unchanged.
  void Replace(std::int32_t width, std::int32_t height, std::vector<ColorValue> pixels);

  bool Contains(std::int32_t x, std::int32_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  bool IsEmpty() const { return grid_->empty(); }

  // Read access for the writers and the view: row y of the grid, width
  // pixels long. Only valid for 0 <= y < height on a non-empty Picture.
  const ColorValue* Row(std::int32_t y) const { return grid_->data() + Index(0, y); }
  std::span<const ColorValue> Pixels() const { return *grid_; }
  // The grid as it is now, for a reader on another thread; it stays as it
  // is for as long as the reader holds it.
  std::shared_ptr<const std::vector<ColorValue>> SharedPixels() const { return grid_; }

  // Stores `length` colours, already resolved (as GetPixel returned them),
  // from (x, y) along the row; the run must lie in the grid. One notice.
  void WriteRun(std::int32_t x, std::int32_t y, const ColorValue* colors, std::int32_t length);
  // The same with one colour, already resolved, `length` times.
  void WriteSame(std::int32_t x, std::int32_t y, ColorValue color, std::int32_t length);

  // For the algorithms that move whole rows (core/transforms.h), at one
  // recorder call and one notice however many pixels they touch.
  //
  // EditInPlace: the recorder is told of `rect` (which must lie in the
  // grid), `edit` gets the grid (row y at pixels + y * width) to rearrange
  // or overwrite within `rect`, stored colours only, and the listener is
  // told of `rect`. Nothing happens on an empty Picture or rectangle.
  void EditInPlace(const PixelRect& rect, const std::function<void(ColorValue* pixels)>& edit);
  // As Replace, for pixels taken from this or another Picture (resolved
  // already): no pass over them to resolve them again.
  void ReplaceResolved(std::int32_t width, std::int32_t height, std::vector<ColorValue> pixels);
  // The same with a grid as SharedPixels gave it (an undo step keeps the
  // grid a change replaced, and hands it back): no copy now; as with any
  // shared grid, one before the next change while another holder remains.
  void ReplaceShared(std::int32_t width, std::int32_t height, std::shared_ptr<const std::vector<ColorValue>> pixels);

  void SetChangeListener(ChangeListener listener) { listener_ = std::move(listener); }
  // At most one recorder at a time; nullptr for none. The Picture does not
  // own it.
  void SetChangeRecorder(ChangeRecorder* recorder) { recorder_ = recorder; }
  ChangeRecorder* GetChangeRecorder() const { return recorder_; }

  // Throws OutOfResources (too large) or Failure (negative) unless a grid of
  // width x height may be made.
  static void CheckSize(std::int64_t width, std::int64_t height);

 private:
  std::size_t Index(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  void Resize(std::int32_t newWidth, std::int32_t newHeight);
  // The grid to change, copied first when a reader shares it.
  std::vector<ColorValue>& Writable() {
    if (grid_.use_count() != 1) {
      Unshare();
    } else {
      // The last reader let go on its own thread: its reads come before
      // the writes that follow.
      std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *grid_;
  }
  void Unshare();
  void Notify(const PixelRect& rect, bool resized) {
    if (listener_) listener_(PictureChange{rect, resized});
  }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  // width_ * height_ colours when both are > 0; never null.
  std::shared_ptr<std::vector<ColorValue>> grid_ = std::make_shared<std::vector<ColorValue>>();
  ColorValue brush_ = kWhite;
  ChangeListener listener_;
  ChangeRecorder* recorder_ = nullptr;
};

}  // namespace tessaline
