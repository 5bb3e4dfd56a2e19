#include "core/picture_edit.h"

#include <algorithm>
#include <numeric>

namespace tessaline {
namespace {

using Run = PictureEdit::Run;

// How many of the `n` colours from `p` on are `c`: eight at a time while
// they all are, which the compiler turns into vector compares; a whole
// picture of one colour is read at memory speed.
std::int32_t SameLength(const ColorValue* p, std::int32_t n, ColorValue c) {
  std::int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    ColorValue differ = 0;
    for (int k = 0; k < 8; ++k) differ |= p[i + k] ^ c;
    if (differ != 0) break;
  }
  while (i < n && p[i] == c) ++i;
  return i;
}

// Appends a run of `length` pixels of `color`, joining it to the last run
// when that holds the same colour just before it along the same row.
void AppendSame(std::vector<Run>& runs, std::vector<ColorValue>& colors, std::int32_t x, std::int32_t y,
                ColorValue color, std::int32_t length) {
  if (length <= 0) return;
  if (!runs.empty()) {
    Run& last = runs.back();
    if (last.same && last.y == y && last.x + last.length == x && colors[last.offset] == color) {
      last.length += length;
      return;
    }
  }
  runs.push_back({x, y, length, true, colors.size()});
  colors.push_back(color);
}

// Appends colours as they are, joining them to the last run when it
// continues that run along the same row.
void AppendColors(std::vector<Run>& runs, std::vector<ColorValue>& colors, std::int32_t x, std::int32_t y,
                  const ColorValue* from, std::int32_t length) {
  if (length <= 0) return;
  if (!runs.empty() && !runs.back().same && runs.back().y == y && runs.back().x + runs.back().length == x) {
    runs.back().length += length;
  } else {
    runs.push_back({x, y, length, false, colors.size()});
  }
  colors.insert(colors.end(), from, from + length);
}

// Appends a run of colours, its long stretches of one colour as `same`
// runs.
void AppendRun(std::vector<Run>& runs, std::vector<ColorValue>& colors, std::int32_t x, std::int32_t y,
               const ColorValue* from, std::int32_t length) {
  std::int32_t plain = 0;  // the start of the colours not appended yet
  for (std::int32_t i = 0; i < length;) {
    std::int32_t j = i + 1;
    j += SameLength(from + j, length - j, from[i]);
    if (j - i >= PictureEdit::kSameRunMin) {
      AppendColors(runs, colors, x + plain, y, from + plain, i - plain);
      AppendSame(runs, colors, x + i, y, from[i], j - i);
      plain = j;
    }
    i = j;
  }
  AppendColors(runs, colors, x + plain, y, from + plain, length - plain);
}

// The part of each run that lies in [0, width) x [0, height); all of it
// when the limits are the Picture's own size.
void WriteRuns(Picture& picture, const std::vector<Run>& runs, const std::vector<ColorValue>& colors,
               std::int32_t width, std::int32_t height) {
  for (const Run& run : runs) {
    if (run.y >= height || run.x >= width) continue;
    const std::int32_t length = std::min(run.length, width - run.x);
    if (run.same) {
      picture.WriteSame(run.x, run.y, colors[run.offset], length);
    } else {
      picture.WriteRun(run.x, run.y, colors.data() + run.offset, length);
    }
  }
}

void WriteRuns(Picture& picture, const std::vector<Run>& runs, const std::vector<ColorValue>& colors) {
  WriteRuns(picture, runs, colors, picture.GetWidth(), picture.GetHeight());
}

void SetSize(Picture& picture, std::int32_t width, std::int32_t height) {
  // Keeps the pixels both sizes share, as SetWidth then SetHeight would;
  // whatever else the target state holds comes from the runs.
  picture.SetSize(width, height);
}

}  // namespace

bool PictureEdit::IsEmpty() const {
  return beforeWidth == afterWidth && beforeHeight == afterHeight && beforeBrush == afterBrush && beforeRuns.empty() &&
         afterRuns.empty();
}

void PictureEdit::Undo(Picture& picture) const {
  SetSize(picture, beforeWidth, beforeHeight);
  WriteRuns(picture, beforeRuns, beforeColors);
  picture.SetBrushColor(beforeBrush);
}

void PictureEdit::Redo(Picture& picture) const {
  SetSize(picture, afterWidth, afterHeight);
  WriteRuns(picture, afterRuns, afterColors);
  picture.SetBrushColor(afterBrush);
}

void PictureEdit::UndoToSize(Picture& picture, std::int32_t width, std::int32_t height) const {
  // What lies beyond the before size is new in this step and goes first;
  // then the new size's new area takes the before brush, as it would
  // growing from the before state, and the before colours come back where
  // the new size keeps them. A pixel of the before grid that the runs do
  // not hold never changed, and the crop kept it.
  picture.SetBrushColor(beforeBrush);
  SetSize(picture, std::min(picture.GetWidth(), beforeWidth), std::min(picture.GetHeight(), beforeHeight));
  // What is left of the grid; beyond it the size change paints the before
  // brush, and a run of that colour there is done already: a picture of
  // one colour cropped by "8" and grown again by "8000" is written once,
  // not twice.
  const std::int32_t keptWidth = picture.IsEmpty() ? 0 : picture.GetWidth();
  const std::int32_t keptHeight = picture.IsEmpty() ? 0 : picture.GetHeight();
  const ColorValue brush = ResolveColor(beforeBrush);
  SetSize(picture, width, height);
  if (picture.IsEmpty()) return;
  for (const Run& run : beforeRuns) {
    if (run.y >= height || run.x >= width) continue;
    std::int32_t length = std::min(run.length, width - run.x);
    if (run.same) {
      const ColorValue color = beforeColors[run.offset];
      if (color == brush) {
        if (run.y >= keptHeight) continue;
        length = std::min(length, keptWidth - run.x);
      }
      picture.WriteSame(run.x, run.y, color, length);
    } else {
      picture.WriteRun(run.x, run.y, beforeColors.data() + run.offset, length);
    }
  }
}

std::size_t PictureEdit::ByteSize() const {
  return sizeof(PictureEdit) + (beforeRuns.size() + afterRuns.size()) * sizeof(Run) +
         (beforeColors.size() + afterColors.size()) * sizeof(ColorValue);
}

EditRecorder::EditRecorder(const Picture& picture)
    : beforeWidth_(picture.GetWidth()),
      beforeHeight_(picture.GetHeight()),
      width_(picture.IsEmpty() ? 0 : picture.GetWidth()),
      height_(picture.IsEmpty() ? 0 : picture.GetHeight()),
      brush_(picture.BrushColor()),
      segmentsPerRow_((width_ + kSegment - 1) / kSegment),
      kept_((static_cast<std::size_t>(segmentsPerRow_) * static_cast<std::size_t>(height_) + 63) / 64, 0) {}

void EditRecorder::BeforeChange(const Picture& picture, const PixelRect& rect) {
  // Only pixels of the start grid are kept: anything outside it is new in
  // this step, and the after state tells its colours.
  const std::int32_t left = std::max(rect.left, 0);
  const std::int32_t top = std::max(rect.top, 0);
  const std::int32_t right = std::min(rect.right, width_);
  const std::int32_t bottom = std::min(rect.bottom, height_);
  if (right <= left || bottom <= top) return;
  for (std::int32_t y = top; y < bottom; ++y) {
    for (std::int32_t s = left / kSegment; s <= (right - 1) / kSegment; ++s) {
      const std::size_t bit = static_cast<std::size_t>(y) * static_cast<std::size_t>(segmentsPerRow_) +
                              static_cast<std::size_t>(s);
      std::uint64_t& word = kept_[bit / 64];
      const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
      if (word & mask) continue;
      word |= mask;
      // A segment not kept yet has not changed since the step began, and
      // the whole of it still lies in the Picture: a change that dropped
      // any of it would have kept it first.
      const std::int32_t x = s * kSegment;
      const std::int32_t length = std::min(kSegment, width_ - x);
      if (picture.Contains(x, y) && picture.Contains(x + length - 1, y)) {
        const ColorValue* row = picture.Row(y) + x;
        if (SameLength(row, length, row[0]) == length) {
          // One colour: kept once, and with the segment before when that
          // holds the same colour.
          if (!segments_.empty()) {
            Segment& last = segments_.back();
            if (last.same && last.y == y && last.x + last.length == x && colors_[last.offset] == row[0]) {
              last.length += length;
              continue;
            }
          }
          segments_.push_back({x, y, length, true, colors_.size()});
          colors_.push_back(row[0]);
        } else {
          segments_.push_back({x, y, length, false, colors_.size()});
          colors_.insert(colors_.end(), row, row + length);
        }
      } else {
        segments_.push_back({x, y, length, false, colors_.size()});
        for (std::int32_t i = 0; i < length; ++i) colors_.push_back(picture.GetPixel(x + i, y));
      }
    }
  }
}

PictureEdit EditRecorder::Finish(const Picture& picture) const {
  PictureEdit edit;
  edit.beforeWidth = beforeWidth_;
  edit.beforeHeight = beforeHeight_;
  edit.beforeBrush = brush_;
  const std::int32_t afterWidth = picture.IsEmpty() ? 0 : picture.GetWidth();
  const std::int32_t afterHeight = picture.IsEmpty() ? 0 : picture.GetHeight();
  edit.afterWidth = picture.GetWidth();
  edit.afterHeight = picture.GetHeight();
  edit.afterBrush = picture.BrushColor();

  std::vector<std::size_t> order(segments_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    return segments_[a].y != segments_[b].y ? segments_[a].y < segments_[b].y : segments_[a].x < segments_[b].x;
  });

  for (const std::size_t index : order) {
    const Segment& segment = segments_[index];
    const ColorValue* before = colors_.data() + segment.offset;
    const ColorValue same = *before;
    // The kept colour of pixel i of the segment.
    auto beforeAt = [&](std::int32_t i) { return segment.same ? same : before[i]; };
    const std::int32_t end = segment.x + segment.length;
    // The part the after state still has: only the pixels that differ,
    // from the first to the last.
    const std::int32_t sharedEnd = segment.y < afterHeight ? std::min(end, afterWidth) : segment.x;
    if (sharedEnd > segment.x) {
      const ColorValue* after = picture.Row(segment.y) + segment.x;
      const std::int32_t shared = sharedEnd - segment.x;
      std::int32_t first = segment.same ? SameLength(after, shared, same) : 0;
      while (first < shared && beforeAt(first) == after[first]) ++first;
      if (first < shared) {
        std::int32_t last = shared - 1;
        while (beforeAt(last) == after[last]) --last;
        const std::int32_t length = last - first + 1;
        if (segment.same) {
          AppendSame(edit.beforeRuns, edit.beforeColors, segment.x + first, segment.y, same, length);
        } else {
          AppendRun(edit.beforeRuns, edit.beforeColors, segment.x + first, segment.y, before + first, length);
        }
        AppendRun(edit.afterRuns, edit.afterColors, segment.x + first, segment.y, after + first, length);
      }
    }
    // The part the after state dropped.
    const std::int32_t lostFrom = std::max(sharedEnd, segment.x);
    if (segment.same) {
      AppendSame(edit.beforeRuns, edit.beforeColors, lostFrom, segment.y, same, end - lostFrom);
    } else {
      AppendRun(edit.beforeRuns, edit.beforeColors, lostFrom, segment.y, before + (lostFrom - segment.x),
                end - lostFrom);
    }
  }

  // What the after state has beyond the start grid.
  for (std::int32_t y = 0; y < afterHeight; ++y) {
    const std::int32_t from = y < height_ ? std::min(width_, afterWidth) : 0;
    AppendRun(edit.afterRuns, edit.afterColors, from, y, picture.Row(y) + from, afterWidth - from);
  }
  return edit;
}

}  // namespace tessaline
