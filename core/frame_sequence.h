#pragma once
// The order in which the animation preview plays a sprite sheet's tiles:
// tiles first to last in reading order, either round and round (a loop:
// 0 1 2 3 0 1 ...) or forwards then backwards (back and forth, "ping-pong":
// 0 1 2 3 2 1 0 1 ...). Back and forth shows the two turning frames once
// each rather than twice, so that no frame stays on screen longer than the
// others.
//
// The player keeps a step count and asks which tile that step shows; the
// count may run past the cycle or below 0 (stepping back from the start),
// and is taken round the cycle here so the caller never has to.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/picture.h"

namespace tessaline {

enum class PlayMode { kLoop, kBackAndForth };

// The names the settings keep: "loop" and "pingpong".
std::string_view PlayModeName(PlayMode mode);
// Nothing for a name that is neither.
std::optional<PlayMode> PlayModeNamed(std::string_view name);

// The highest tile number a sheet can have: 1 x 1 tiles over the largest
// picture. A first or last tile above it can never play.
inline constexpr std::int64_t kMaxTileNumber = std::int64_t{Picture::kMaxSide} * Picture::kMaxSide - 1;

class FrameSequence {
 public:
  // Tiles first to last of a sheet of `tileCount` tiles. Tiles past the
  // sheet's end are left out, so a range asked for before the sheet grew
  // plays what there is; the sequence is empty when nothing remains (the
  // first tile past the end, last before first, no tile at all).
  FrameSequence(std::int64_t first, std::int64_t last, PlayMode mode, std::int64_t tileCount);

  bool IsEmpty() const { return frames_ == 0; }
  // The tiles in the range, each counted once; 0 when empty.
  std::int64_t FrameCount() const { return frames_; }
  std::int64_t First() const { return first_; }
  // The last tile that plays (the one asked for, or the sheet's last).
  std::int64_t Last() const { return first_ + frames_ - 1; }
  // Steps before the order repeats: the frame count for a loop, twice that
  // less the two turning frames back and forth (1 for a single frame).
  // 0 when empty.
  std::int64_t CycleLength() const;
  // The tile shown at `step`, any step taken round the cycle. Only for a
  // sequence that is not empty.
  std::int64_t TileAt(std::int64_t step) const;
  // `step` brought into [0, CycleLength()).
  std::int64_t Wrap(std::int64_t step) const;

 private:
  std::int64_t first_ = 0;
  std::int64_t frames_ = 0;
  PlayMode mode_ = PlayMode::kLoop;
};

}  // namespace tessaline
