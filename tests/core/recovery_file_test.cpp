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

TEST(RecoveryFile, RoundTrips) {
  RecoveryState empty;  // a picture without pixels keeps the side it was given
  empty.widthText = "10";
  empty.heightText = "abc";
  empty.width = 10;
  for (const RecoveryState& state : {Sample(), empty}) {
    EXPECT_TRUE(DecodeRecovery(EncodeRecovery(state)) == state);
  }
}

// A damaged file is refused whole: every byte changed in turn, every
// shortened copy, one byte too many.
TEST(RecoveryFile, RefusesDamage) {
  const std::vector<std::uint8_t> good = EncodeRecovery(Sample());
  for (std::size_t i = 0; i < good.size(); ++i) {
    std::vector<std::uint8_t> damaged = good;
    damaged[i] ^= 0x41;
    EXPECT_THROW(DecodeRecovery(damaged), Failure) << i;
    EXPECT_THROW(DecodeRecovery(std::span(good).first(i)), Failure) << i;
  }
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_THROW(DecodeRecovery(longer), Failure);
}

}  // namespace
}  // namespace tessaline
