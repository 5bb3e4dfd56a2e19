#include "core/frame_sequence.h"

#include <algorithm>

namespace tessaline {

std::string_view PlayModeName(PlayMode mode) { return mode == PlayMode::kBackAndForth ? "pingpong" : "loop"; }

std::optional<PlayMode> PlayModeNamed(std::string_view name) {
  if (name == "loop") return PlayMode::kLoop;
  if (name == "pingpong") return PlayMode::kBackAndForth;
  return std::nullopt;
}

FrameSequence::FrameSequence(std::int64_t first, std::int64_t last, PlayMode mode, std::int64_t tileCount)
    : mode_(mode) {
  const std::int64_t end = std::min(last, tileCount - 1);
  if (first < 0 || first > end) return;
  first_ = first;
  frames_ = end - first + 1;
}

std::int64_t FrameSequence::CycleLength() const {
  if (mode_ == PlayMode::kLoop || frames_ <= 1) return frames_;
  return 2 * frames_ - 2;
}

std::int64_t FrameSequence::Wrap(std::int64_t step) const {
  const std::int64_t cycle = CycleLength();
  if (cycle == 0) return 0;
  const std::int64_t r = step % cycle;
  return r < 0 ? r + cycle : r;
}

std::int64_t FrameSequence::TileAt(std::int64_t step) const {
  const std::int64_t at = Wrap(step);
  // Back and forth, the second half of the cycle walks down from the
  // frame before the last to the one after the first.
  const std::int64_t frame = at < frames_ ? at : CycleLength() - at;
  return first_ + frame;
}

}  // namespace tessaline
