/*
 * Keeps one picture with its undo and redo snapshots. Each drawing call runs through Step, which
 * copies the picture, draws, and keeps the copy for undo if a pixel came out different. Between
 * Begin and End the calls share one such copy. The picture's change listener feeds two rectangles:
 * one bounds the comparison when the step closes, the other collects what the view has yet to
 * redraw until TakeChanged hands it over.
 */
#include "web/web_picture.h"

#include <algorithm>
#include <utility>

#include "core/bucket_fill.h"

namespace tessaline::web {
namespace {

std::size_t GridBytes(const Picture& picture) { return picture.Pixels().size() * sizeof(ColorValue); }

// Empty inputs are skipped because their corners would count: {0,0,0,0} joined with {5,5,6,6}
// would otherwise give {0,0,6,6}.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

WebPicture::WebPicture(Picture picture, ColorValue transparentColor)
    : picture_(std::move(picture)), transparentColor_(transparentColor) {
  Listen();
  // The view has drawn nothing of it yet.
  Touch(PixelRect{0, 0, picture_.GetWidth(), picture_.GetHeight()});
}

void WebPicture::Listen() {
  // The listener holds this object's address, so the object must stay where it was made.
  picture_.SetChangeListener([this](const PictureChange& change) {
    stepRect_ = Union(stepRect_, change.rect);
    Touch(change.rect);
  });
}

bool WebPicture::StepChangedPixels() const {
  if (stepRect_.IsEmpty() || !before_) return false;
  // A step that wrote nothing kept sharing the grid; one that did write
  // may still have written the colours that were there.
  if (before_->SharedPixels() == picture_.SharedPixels()) return false;
  const auto width = static_cast<std::size_t>(stepRect_.right - stepRect_.left);
  for (std::int32_t y = stepRect_.top; y < stepRect_.bottom; ++y) {
    if (!std::equal(picture_.Row(y) + stepRect_.left, picture_.Row(y) + stepRect_.left + width,
                    before_->Row(y) + stepRect_.left)) {
      return true;
    }
  }
  return false;
}

void WebPicture::Touch(const PixelRect& rect) { changed_ = Union(changed_, rect); }

void WebPicture::OpenStep() {
  before_ = picture_;
  before_->SetChangeListener(nullptr);
  stepRect_ = PixelRect{};
}

void WebPicture::CloseStep() {
  if (!before_) return;
  if (StepChangedPixels()) {
    undo_.push_back(std::move(*before_));
    // The redo snapshots continue from a state that this new step has left.
    redo_.clear();
    TrimHistory();
  }
  before_.reset();
  stepRect_ = PixelRect{};
}

void WebPicture::TrimHistory() {
  std::size_t bytes = 0;
  for (const Picture& step : undo_) bytes += GridBytes(step);
  // With grids of 30 MiB, a third step makes 90, over the bound of 64, so the oldest goes and 60
  // remain.
  while (undo_.size() > 1 && bytes > kHistoryBytes) {
    bytes -= GridBytes(undo_.front());
    undo_.pop_front();
  }
}

void WebPicture::Begin() {
  if (inStroke_) return;
  inStroke_ = true;
  OpenStep();
}

void WebPicture::End() {
  if (!inStroke_) return;
  inStroke_ = false;
  CloseStep();
}

template <typename Draw>
void WebPicture::Step(Draw&& draw) {
  if (inStroke_) {
    draw();
    return;
  }
  OpenStep();
  try {
    draw();
  } catch (...) {
    // What was drawn before the failure stays in the picture, so it is closed as a step that can
    // be undone.
    CloseStep();
    throw;
  }
  CloseStep();
}

void WebPicture::Pen(PixelPoint at, ColorValue color) {
  Step([&] { picture_.SetPixel(at.x, at.y, color); });
}

void WebPicture::Line(PixelPoint from, PixelPoint to, ColorValue color) {
  Step([&] { DrawLine(picture_, from, to, color); });
}

void WebPicture::Rectangle(PixelPoint a, PixelPoint b, ColorValue color, bool filled) {
  Step([&] {
    if (filled) {
      DrawFilledRect(picture_, a, b, color);
    } else {
      DrawRectOutline(picture_, a, b, color);
    }
  });
}

void WebPicture::Fill(PixelPoint seed, ColorValue color) {
  Step([&] { BucketFill(picture_, seed, color); });
}

void WebPicture::Restore(const Picture& snapshot) {
  picture_ = snapshot;
  // Snapshots are stored without a listener, so the picture needs its own again.
  Listen();
  Touch(PixelRect{0, 0, picture_.GetWidth(), picture_.GetHeight()});
}

bool WebPicture::Undo() {
  // An open stroke becomes a step first, so undoing in the middle of a stroke takes back that
  // stroke.
  End();
  if (undo_.empty()) return false;
  Picture current = picture_;
  current.SetChangeListener(nullptr);
  redo_.push_back(std::move(current));
  Restore(undo_.back());
  // Popped only after Restore, which reads the snapshot by reference.
  undo_.pop_back();
  return true;
}

bool WebPicture::Redo() {
  End();
  if (redo_.empty()) return false;
  Picture current = picture_;
  current.SetChangeListener(nullptr);
  undo_.push_back(std::move(current));
  Restore(redo_.back());
  redo_.pop_back();
  return true;
}

std::optional<PixelRect> WebPicture::TakeChanged() {
  if (changed_.IsEmpty()) return std::nullopt;
  return std::exchange(changed_, PixelRect{});
}

}  // namespace tessaline::web
