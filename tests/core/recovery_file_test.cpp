#include "core/recovery_file.h"

#include <gtest/gtest.h>

#include "core/failure.h"

namespace tessaline {
namespace {

RecoveryState Sample() {
  return {.widthText = "3",
          .heightText = "$2",
          .documentName = "sprite.png",
          .documentPath = "/home/someone/sprite.png",
          .width = 3,
          .height = 2,
          .brush = 0x0000FF,
          .pixels = {0x000000, 0xFFFFFF, 0x0000FF, TransparentMarker, 0x00FF00, 0xFF0000}};
}

// A cel of a sprite: the sprite's file and the cel's place beside the
// picture.
RecoveryState SpriteSample() {
  RecoveryState state = Sample();
  state.sprite = {0x10, 0x20, 0x00, 0xE0, 0xA5, 0x07};
  state.spriteFrame = 3;
  state.spriteLayer = 1;
  return state;
}

TEST(RecoveryFile, RoundTrips) {
  RecoveryState empty;  // a picture without pixels keeps the side it was given
  empty.widthText = "10";
  empty.heightText = "abc";
  empty.width = 10;
  for (const RecoveryState& state : {Sample(), empty, SpriteSample()}) {
    EXPECT_TRUE(DecodeRecovery(EncodeRecovery(state)) == state);
  }
}

// A file of the first version (no sprite after the pixels) still reads:
// an editor updated while a recovery file waited restores it.
TEST(RecoveryFile, TheFirstVersionStillReads) {
  std::vector<std::uint8_t> bytes = EncodeRecovery(Sample());
  // The second version's end: the sprite's length (0), the cel's frame and
  // layer, the checksum.
  bytes.resize(bytes.size() - 4 - 8 - 8);
  bytes[7] = '1';
  std::uint64_t hash = 14695981039346656037ull;
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(hash >> (8 * i)));
  EXPECT_TRUE(DecodeRecovery(bytes) == Sample());
  // A first version's file holds nothing after its pixels.
  bytes[7] = '3';
  EXPECT_THROW(DecodeRecovery(bytes), RecoveryDamaged);
}

// Written in pieces from pixels held elsewhere, the file is byte for byte
// the one made whole: no pixels, fewer than a slice, and several slices
// with a part-filled last one.
TEST(RecoveryFile, PiecesMakeTheSameFile) {
  RecoveryState empty;
  empty.widthText = "10";
  empty.heightText = "0";
  empty.width = 10;
  RecoveryState large = Sample();
  large.width = 301;
  large.height = 700;  // 210700 pixels: three slices of 65536 and a part
  large.widthText = "301";
  large.heightText = "700";
  large.pixels.resize(301 * 700);
  for (std::size_t i = 0; i < large.pixels.size(); ++i) large.pixels[i] = static_cast<ColorValue>(i * 40503u) & 0xFFFFFF;
  for (const RecoveryState& state : {Sample(), empty, large}) {
    RecoveryState header = state;
    header.pixels.clear();
    std::vector<std::uint8_t> bytes;
    int pieces = 0;
    EncodeRecovery(header, state.pixels, [&](std::span<const std::uint8_t> piece) {
      bytes.insert(bytes.end(), piece.begin(), piece.end());
      ++pieces;
    });
    EXPECT_EQ(bytes, EncodeRecovery(state));
    EXPECT_TRUE(DecodeRecovery(bytes) == state);
    if (state.pixels.size() > 65536) EXPECT_GT(pieces, 3);
  }
}

// A damaged file is refused whole: every byte changed in turn, every
// shortened copy, one byte too many.
TEST(RecoveryFile, RefusesDamage) {
  const std::vector<std::uint8_t> good = EncodeRecovery(SpriteSample());
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::vector<std::uint8_t> damaged = good;
    damaged[i] ^= 0x41;
    EXPECT_THROW(DecodeRecovery(damaged), RecoveryDamaged) << i;
    EXPECT_THROW(DecodeRecovery(std::span(good).first(i)), RecoveryDamaged) << i;
  }
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_THROW(DecodeRecovery(longer), RecoveryDamaged);
}

// The size boxes' texts are applied after the pixels on a restore: texts
// that would give another size than the stored one mark a file no window
// wrote, refused before its pixels are read.
TEST(RecoveryFile, SizeTextsMustGiveTheStoredSize) {
  struct Case {
    const char* width;
    const char* height;
    bool good;
  };
  const Case cases[] = {
      {"3", "2", true},       {"$3", "0x2", true},   {" +3", "2", true},
      {"3", "9000", true},    // the height box holds no size the picture can take: the height stays
      {"-1", "5", true},      // neither does the width box: nothing changes
      {"abc", "8192", true},  // a box that is not a number: nothing changes
      {"3", "", true},
      {"8192", "8192", false}, {"3", "8192", false}, {"8192", "2", false},
      {"4", "9000", false},    // the width is still set
      {"0", "0", false},
  };
  for (const Case& c : cases) {
    RecoveryState state = Sample();
    state.widthText = c.width;
    state.heightText = c.height;
    const std::vector<std::uint8_t> bytes = EncodeRecovery(state);
    if (c.good) {
      EXPECT_NO_THROW(DecodeRecovery(bytes)) << c.width << " x " << c.height;
    } else {
      EXPECT_THROW(DecodeRecovery(bytes), RecoveryDamaged) << c.width << " x " << c.height;
    }
  }
  // A 1 x 1 picture whose texts say 8192, not 8192 x 8192 pixels of black.
  const RecoveryState one{"8192", "8192", "", "", 1, 1, kWhite, {kWhite}};
  EXPECT_THROW(DecodeRecovery(EncodeRecovery(one)), RecoveryDamaged);
  // An empty picture keeps its stored sides too.
  const RecoveryState empty{"10", "0", "", "", 10, 0, kWhite, {}};
  EXPECT_NO_THROW(DecodeRecovery(EncodeRecovery(empty)));
}

}  // namespace
}  // namespace tessaline
