/*
 * A picture's size and pixels are changed here. The pixels lie row after row in one vector behind
 * a shared pointer, so another holder may have the same grid and must not see it change. The
 * changing methods keep one order: refuse or clip bad input, tell the recorder which rectangle is
 * about to change while the old pixels are still there, change them, then notify with the
 * rectangle and whether the size differs.
 */
#include "core/picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "core/failure.h"

namespace tessaline {

// Zero sides pass, as an empty picture is allowed. The 64-bit parameters let a size too large for
// the picture's own 32-bit sides arrive intact and be reported.
void Picture::CheckSize(std::int64_t width, std::int64_t height) {
  if (width < 0 || height < 0) {
    throw Failure("Invalid picture size " + std::to_string(width) + " x " + std::to_string(height));
  }
  if (width > kMaxSide || height > kMaxSide) throw PictureTooLarge(width, height);
}

void Picture::SetWidth(std::int32_t w) {
  if (w == width_) return;
  Resize(w, height_);
}

void Picture::SetHeight(std::int32_t h) {
  if (h == height_) return;
  Resize(width_, h);
}

void Picture::Unshare() {
  try {
    // The pointer is replaced only after the copy has succeeded, so a failed allocation leaves the
    // shared grid in place.
    grid_ = std::make_shared<std::vector<ColorValue>>(*grid_);
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

void Picture::ReleaseSpareMemory() {
  // Acts only on a grid held by this picture alone whose buffer is at least four times what it
  // needs: with 250 pixels, from a capacity of 1000 on. The minimum of 1 keeps an empty grid with
  // a tiny buffer from being replaced.
  if (grid_.use_count() != 1 || grid_->capacity() / 4 < std::max<std::size_t>(grid_->size(), 1)) return;
  std::atomic_thread_fence(std::memory_order_acquire);  // as in Writable
  std::vector<ColorValue> exact;
  try {
    exact.assign(grid_->begin(), grid_->end());
  } catch (const std::bad_alloc&) {
    return;  // kept as it is: it holds the pixels all the same
  }
  // The large buffer passes to the local vector and is freed on return.
  grid_->swap(exact);
}

void Picture::SetSize(std::int32_t w, std::int32_t h) {
  if (w == width_ && h == height_) return;
  Resize(w, h);
}

void Picture::Resize(std::int32_t newWidth, std::int32_t newHeight) {
  CheckSize(newWidth, newHeight);
  if (recorder_ != nullptr && !IsEmpty()) {
    // What falls outside the new size is dropped: the columns on the right,
    // then the rows below.
    if (newWidth < width_) recorder_->BeforeChange(*this, PixelRect{newWidth, 0, width_, std::min(height_, newHeight)});
    // The two rectangles do not overlap: going from 10 x 8 to 6 x 5 records columns 6 to 9 of rows
    // 0 to 4, then rows 5 to 7 in full width.
    if (newHeight < height_) recorder_->BeforeChange(*this, PixelRect{0, newHeight, width_, height_});
  }
  const std::size_t count = (newWidth > 0 && newHeight > 0)
                                ? static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight)
                                : 0;
  const ColorValue fill = ResolveColor(brush_);
  const std::size_t oldWidth = static_cast<std::size_t>(std::max(width_, 0));
  const std::size_t newRow = static_cast<std::size_t>(std::max(newWidth, 0));
  std::vector<ColorValue>& pixels = *grid_;
  const bool alone = grid_.use_count() == 1;
  if (alone) std::atomic_thread_fence(std::memory_order_acquire);  // as in Writable
  // Rows may be moved in place only when no one else holds the grid, as another holder would see
  // its pixels shift. The capacity test ensures that the resizes below neither reallocate nor
  // throw halfway through.
  if (alone && count != 0 && !pixels.empty() && count <= pixels.capacity()) {
    // In place, rows moved within the grid's own memory: a picture of
    // 8192 x 8192 changes its size without a second grid beside it.
    const std::size_t keepWidth = std::min(oldWidth, newRow);
    const std::size_t keepHeight = static_cast<std::size_t>(std::min(height_, newHeight));
    ColorValue* data = pixels.data();
    if (newRow <= oldWidth) {
      // Narrower (or as wide): each row moves toward the start, so top down.
      for (std::size_t y = 1; y < keepHeight; ++y) std::memmove(data + y * newRow, data + y * oldWidth, keepWidth * sizeof(ColorValue));
      const std::size_t kept = keepHeight * newRow;
      // Cells past the kept rows still hold old pixels, and resize fills only cells it adds. Going
      // from 4 x 2 to 2 x 4 keeps the size at 8, so cells 4 to 7 must be filled here.
      std::fill(data + kept, data + std::min(count, pixels.size()), fill);
      pixels.resize(count, fill);  // within the capacity: no new buffer
    } else {
      // Wider: each row moves toward the end, so bottom up, its new columns
      // filled behind it.
      pixels.resize(count, fill);
      data = pixels.data();
      // Going from 2 to 4 columns, row 1 moves from cell 2 to cell 4 before row 0's new columns
      // fill cells 2 and 3; top down, that fill would destroy row 1.
      for (std::size_t y = keepHeight; y-- > 0;) {
        std::memmove(data + y * newRow, data + y * oldWidth, keepWidth * sizeof(ColorValue));
        std::fill(data + y * newRow + keepWidth, data + (y + 1) * newRow, fill);
      }
      std::fill(data + keepHeight * newRow, data + count, fill);
    }
  } else {
    // Reached when the grid is shared, empty, too small, or when the new size has no pixels. Other
    // holders keep the old grid untouched.
    std::vector<ColorValue> grid;
    if (count != 0) {
      try {
        grid.assign(count, fill);
      } catch (const std::bad_alloc&) {
        throw OutOfResources();
      }
      if (!pixels.empty()) {
        const std::int32_t keepWidth = std::min(width_, newWidth);
        const std::int32_t keepHeight = std::min(height_, newHeight);
        for (std::int32_t y = 0; y < keepHeight; ++y) {
          const ColorValue* from = Row(y);
          std::copy(from, from + keepWidth, grid.begin() + static_cast<std::ptrdiff_t>(y) * newWidth);
        }
      }
    }
    grid_ = std::make_shared<std::vector<ColorValue>>(std::move(grid));
  }
  // The sides change only after the grid has, so a failed allocation above leaves the old size
  // with the old pixels.
  width_ = newWidth;
  height_ = newHeight;
  Notify(PixelRect{0, 0, width_, height_}, true);
}

// Right and bottom are exclusive, and the rectangle is clipped to the picture: on 8 x 8, (-2, 1,
// 3, 9) paints columns 0 to 2 of rows 1 to 7. The recorder and the notification get the clipped
// rectangle.
void Picture::FillRect(std::int32_t left, std::int32_t top, std::int32_t right,
                       std::int32_t bottom) {
  if (IsEmpty()) return;
  const std::int32_t l = std::max(left, 0);
  const std::int32_t t = std::max(top, 0);
  const std::int32_t r = std::min(right, width_);
  const std::int32_t b = std::min(bottom, height_);
  if (r <= l || b <= t) return;
  if (recorder_ != nullptr) recorder_->BeforeChange(*this, PixelRect{l, t, r, b});
  const ColorValue color = ResolveColor(brush_);
  std::vector<ColorValue>& pixels = Writable();
  for (std::int32_t y = t; y < b; ++y) {
    auto row = pixels.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
    std::fill(row + l, row + r, color);
  }
  Notify(PixelRect{l, t, r, b}, false);
}

void Picture::Replace(std::int32_t width, std::int32_t height, std::vector<ColorValue> pixels) {
  CheckSize(width, height);
  const std::size_t count =
      (width > 0 && height > 0) ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
  // The count is checked before the colours are resolved; ReplaceResolved checks again because it
  // can also be called directly.
  if (pixels.size() != count) throw Failure("Picture data does not match its size");
  for (ColorValue& c : pixels) c = ResolveColor(c);
  ReplaceResolved(width, height, std::move(pixels));
}

// `edit` receives the start of the whole grid, not of `rect`. It must write only inside `rect`,
// which is neither clipped nor checked here, because the recorder and the notification learn of
// nothing else.
void Picture::EditInPlace(const PixelRect& rect, const std::function<void(ColorValue* pixels)>& edit) {
  if (IsEmpty() || rect.IsEmpty()) return;
  if (recorder_ != nullptr) recorder_->BeforeChange(*this, rect);
  edit(Writable().data());
  Notify(rect, false);
}

void Picture::ReplaceResolved(std::int32_t width, std::int32_t height, std::vector<ColorValue> pixels) {
  CheckSize(width, height);
  const std::size_t count =
      (width > 0 && height > 0) ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
  if (pixels.size() != count) throw Failure("Picture data does not match its size");
  if (recorder_ != nullptr && !IsEmpty()) recorder_->BeforeChange(*this, PixelRect{0, 0, width_, height_});
  // Must be worked out before the sides are overwritten below.
  const bool resized = width != width_ || height != height_;
  grid_ = std::make_shared<std::vector<ColorValue>>(std::move(pixels));
  width_ = width;
  height_ = height;
  Notify(PixelRect{0, 0, width_, height_}, resized);
}

// Takes over the caller's grid without copying its pixels, so both hold the same vector
// afterwards. A null pointer is refused like a wrong count, before the recorder is told anything.
void Picture::ReplaceShared(std::int32_t width, std::int32_t height,
                            std::shared_ptr<const std::vector<ColorValue>> pixels) {
  CheckSize(width, height);
  const std::size_t count =
      (width > 0 && height > 0) ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
  if (pixels == nullptr || pixels->size() != count) throw Failure("Picture data does not match its size");
  if (recorder_ != nullptr && !IsEmpty()) recorder_->BeforeChange(*this, PixelRect{0, 0, width_, height_});
  const bool resized = width != width_ || height != height_;
  // Every grid began as a Picture's own, so it may be written again once
  // no one else holds it (Writable).
  grid_ = std::const_pointer_cast<std::vector<ColorValue>>(std::move(pixels));
  width_ = width;
  height_ = height;
  Notify(PixelRect{0, 0, width_, height_}, resized);
}

void Picture::WriteRun(std::int32_t x, std::int32_t y, const ColorValue* colors, std::int32_t length) {
  // A run is written whole or not at all, never clipped: in a picture 8 wide, x = 6 with length 3
  // would end at column 8, so nothing changes and no one is notified.
  if (length <= 0 || !Contains(x, y) || !Contains(x + length - 1, y)) return;
  if (recorder_ != nullptr) recorder_->BeforeChange(*this, PixelRect{x, y, x + length, y + 1});
  std::copy(colors, colors + length, Writable().begin() + static_cast<std::ptrdiff_t>(Index(x, y)));
  Notify(PixelRect{x, y, x + length, y + 1}, false);
}

// The same all-or-nothing rule as WriteRun. The colour is stored as given, whereas FillRect
// resolves its brush first.
void Picture::WriteSame(std::int32_t x, std::int32_t y, ColorValue color, std::int32_t length) {
  if (length <= 0 || !Contains(x, y) || !Contains(x + length - 1, y)) return;
  if (recorder_ != nullptr) recorder_->BeforeChange(*this, PixelRect{x, y, x + length, y + 1});
  std::fill_n(Writable().begin() + static_cast<std::ptrdiff_t>(Index(x, y)), length, color);
  Notify(PixelRect{x, y, x + length, y + 1}, false);
}

}  // namespace tessaline
