#pragma once
// One undoable step of the Picture, and the recorder that makes it.
//
// An EditRecorder watches the Picture while a step runs (a stroke, a fill,
// an import, a size change): before each change the Picture tells it which
// pixels may be overwritten or dropped, and it keeps their colours the
// first time, a short segment of a row at a time. When the step ends,
// Finish() compares what it kept with the Picture as it now is and keeps
// only what differs, in runs along the rows: the colours before, the
// colours after, and the size and brush colour on either side. A stretch of
// one colour is kept as that colour once, both while recording and in the
// step. A stroke of one pixel holds one pixel each way; a fill of an
// 8192 x 8192 picture of one colour holds a run a row each way, where a
// copy of the colours would take 512 MB; never a copy of the whole picture
// per step.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline {

class PictureEdit {
 public:
  // Colours along a row, from (x, y), `length` long, starting at `offset`
  // in the matching value list; a `same` run holds the one colour there
  // `length` times.
  struct Run {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t length = 0;
    bool same = false;
    std::size_t offset = 0;
  };

  // Stretches of one colour at least this long become `same` runs: shorter
  // ones cost less as colours than as a run of their own.
  static constexpr std::int32_t kSameRunMin = 16;

  // Whether the step changed nothing: same size, same brush, same pixels.
  bool IsEmpty() const;

  // Takes the Picture from the state after the step to the state before it
  // (Undo), or back (Redo). The Picture must be in the state the call
  // starts from; its change recorder, if any, sees the changes.
  void Undo(Picture& picture) const;
  void Redo(Picture& picture) const;
  // The before state taken at once to width x height, as Undo and then
  // SetWidth(width) and SetHeight(height) would leave it, writing only the
  // pixels that size keeps: a typing run in a size box goes from its first
  // state to each new size without growing back to the first size between.
  void UndoToSize(Picture& picture, std::int32_t width, std::int32_t height) const;

  // The memory the step holds.
  std::size_t ByteSize() const;

  std::int32_t beforeWidth = 0;
  std::int32_t beforeHeight = 0;
  ColorValue beforeBrush = kWhite;
  std::int32_t afterWidth = 0;
  std::int32_t afterHeight = 0;
  ColorValue afterBrush = kWhite;
  // Pixels of the before state that differ from the after state, or that
  // the after state no longer has.
  std::vector<Run> beforeRuns;
  std::vector<ColorValue> beforeColors;
  // Pixels of the after state that differ from the before state, or that
  // the before state did not have.
  std::vector<Run> afterRuns;
  std::vector<ColorValue> afterColors;
};

class EditRecorder : public ChangeRecorder {
 public:
  // Starts a step from the Picture's present state. The recorder does not
  // attach itself: the caller sets it as the Picture's change recorder for
  // the time of the step.
  explicit EditRecorder(const Picture& picture);

  void BeforeChange(const Picture& picture, const PixelRect& rect) override;

  // The step from the state at construction to the Picture's state now.
  // The recorder may go on recording afterwards; a later Finish() gives
  // the whole step again, from the same start.
  PictureEdit Finish(const Picture& picture) const;

  // Colour values kept so far: a stretch of one colour counts once.
  std::size_t KeptPixels() const { return colors_.size(); }

 private:
  // Pixels are kept a segment of a row at a time.
  static constexpr std::int32_t kSegment = 64;

  // Kept colours along a row: `length` of them from `offset`, or with
  // `same`, the one colour there for all of them. Neighbouring segments of
  // one colour share an entry.
  struct Segment {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t length = 0;
    bool same = false;
    std::size_t offset = 0;
  };

  // The size at the start, as the Picture reports it (an empty Picture
  // keeps the side it was last given), and that of its grid (0 x 0 when
  // empty).
  std::int32_t beforeWidth_ = 0;
  std::int32_t beforeHeight_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  ColorValue brush_ = kWhite;
  std::int32_t segmentsPerRow_ = 0;
  std::vector<std::uint64_t> kept_;  // one bit a segment of the start grid
  std::vector<Segment> segments_;
  std::vector<ColorValue> colors_;
};

}  // namespace tessaline
