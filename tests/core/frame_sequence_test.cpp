/*
 * Checks how a step number becomes a tile number when a range of tiles is played as an animation.
 * A sequence is built from the first and last tile, a mode and the count of tiles in the sheet,
 * and its end is cut to the last tile there is. Steps may be negative or far past the end: Wrap
 * brings them into one cycle and TileAt gives the tile shown there. A range that cannot be played
 * gives an empty sequence.
 */
#include "core/frame_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaline {
namespace {

// The tiles of the first `steps` steps.
std::vector<std::int64_t> Played(const FrameSequence& sequence, int steps) {
  std::vector<std::int64_t> tiles;
  for (int step = 0; step < steps; ++step) tiles.push_back(sequence.TileAt(step));
  return tiles;
}

TEST(FrameSequence, PlaysTheRangeInOrderLoopingOrBackAndForth) {
  struct Case {
    std::int64_t first, last;
    PlayMode mode;
    std::int64_t tileCount;
    std::vector<std::int64_t> tiles;  // the first ten steps
    std::int64_t cycle;
  };
  const PlayMode loop = PlayMode::kLoop;
  const PlayMode back = PlayMode::kBackAndForth;
  // A loop of n frames has a cycle of n steps. Back and forth takes 2 * (n - 1), as the two
  // turning frames are shown once: 4 frames give 6 and 2 frames give 2. A single frame has a cycle
  // of 1.
  const Case cases[] = {
      {0, 3, loop, 8, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}, 4},
      {0, 3, back, 8, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3}, 6},  // each turning frame once
      {2, 4, loop, 8, {2, 3, 4, 2, 3, 4, 2, 3, 4, 2}, 3},
      {2, 4, back, 8, {2, 3, 4, 3, 2, 3, 4, 3, 2, 3}, 4},
      {5, 6, back, 8, {5, 6, 5, 6, 5, 6, 5, 6, 5, 6}, 2},  // two frames: no frame twice in a row
      {3, 3, loop, 8, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 1},  // one frame just shows
      {3, 3, back, 8, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, 1},
      {4, 20, loop, 7, {4, 5, 6, 4, 5, 6, 4, 5, 6, 4}, 3},  // past the sheet's end: what there is
      {4, 20, back, 7, {4, 5, 6, 5, 4, 5, 6, 5, 4, 5}, 4},
      {0, kMaxTileNumber, loop, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, 2},
  };
  for (const Case& c : cases) {
    const FrameSequence sequence(c.first, c.last, c.mode, c.tileCount);
    const std::string where = std::to_string(c.first) + ".." + std::to_string(c.last) + " " +
                              std::string(PlayModeName(c.mode)) + " of " + std::to_string(c.tileCount);
    ASSERT_FALSE(sequence.IsEmpty()) << where;
    EXPECT_EQ(Played(sequence, 10), c.tiles) << where;
    EXPECT_EQ(sequence.CycleLength(), c.cycle) << where;
    EXPECT_EQ(sequence.First(), c.first) << where;
    EXPECT_EQ(sequence.Last(), std::min(c.last, c.tileCount - 1)) << where;
  }
}

// Stepping back from the start reaches the end of the cycle, and steps far
// past it come round again.
TEST(FrameSequence, StepsBeforeTheStartOrPastTheCycleComeRound) {
  const FrameSequence back(0, 3, PlayMode::kBackAndForth, 4);
  EXPECT_EQ(back.TileAt(-1), 1);  // the step before 0 is the cycle's last: 2 1 [0]
  EXPECT_EQ(back.TileAt(-3), 3);
  EXPECT_EQ(back.Wrap(-1), 5);
  EXPECT_EQ(back.TileAt(6 * 1000003 + 3), 3);
  const FrameSequence loop(10, 14, PlayMode::kLoop, 20);
  EXPECT_EQ(loop.TileAt(-1), 14);
  EXPECT_EQ(loop.Wrap(-6), 4);
  EXPECT_EQ(loop.TileAt(INT64_MAX), 10 + INT64_MAX % 5);
  // In C++ the remainder takes the sign of the dividend, so a negative one needs 5 added:
  // INT64_MIN % 5 is -3, which becomes 2 and gives tile 12.
  EXPECT_EQ(loop.TileAt(INT64_MIN), 10 + (INT64_MIN % 5 + 5));
}

TEST(FrameSequence, NothingPlaysWithoutATileInTheRange) {
  struct Case {
    std::int64_t first, last, tileCount;
    const char* why;
  };
  const Case cases[] = {
      {0, 7, 0, "no whole tile in the picture"},
      {8, 9, 8, "the first tile past the sheet's last"},
      {5, 4, 8, "last before first"},
      {-1, 3, 8, "a negative first tile"},
  };
  for (const Case& c : cases) {
    for (const PlayMode mode : {PlayMode::kLoop, PlayMode::kBackAndForth}) {
      // Only the last tile is cut to the sheet; a bad first tile empties the sequence. Wrap must
      // then answer 0, as there is no cycle to divide by.
      const FrameSequence sequence(c.first, c.last, mode, c.tileCount);
      EXPECT_TRUE(sequence.IsEmpty()) << c.why;
      EXPECT_EQ(sequence.FrameCount(), 0) << c.why;
      EXPECT_EQ(sequence.CycleLength(), 0) << c.why;
      EXPECT_EQ(sequence.Wrap(5), 0) << c.why;
    }
  }
}

TEST(FrameSequence, ModesRoundTripThroughTheirNames) {
  for (const PlayMode mode : {PlayMode::kLoop, PlayMode::kBackAndForth})
    EXPECT_EQ(PlayModeNamed(PlayModeName(mode)), mode);
  EXPECT_EQ(PlayModeName(PlayMode::kBackAndForth), "pingpong");
  // Names must match exactly, so a capital, a hyphen, a trailing blank or a number gives no mode.
  for (const char* bad : {"", "Loop", "ping-pong", "loop ", "2"}) EXPECT_EQ(PlayModeNamed(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tessaline
