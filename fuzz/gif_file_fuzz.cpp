// The GIF reader on any bytes, and the writer on what it read.
//
// A file either reads or is refused with one of the reader's messages
// (damaged, too large, too costly, every colour used, out of memory),
// never anything else. An animation read keeps the bounds (sides within
// the picture's, at least one frame, one layer, every frame's cel of the
// animation's size, durations of whole hundredths of a second from 20 ms),
// and its transparent colour is a plain colour. Written again and read
// back, it has the same frames and durations, the same transparent pixels
// in each, and the same colours in each frame whose colours fit one map.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/sprite.h"
#include "fuzz/fuzz_support.h"
#include "statements/gif_file.h"

namespace tessaline::fuzz {
namespace {

bool IsReaderMessage(std::string_view message) {
  return message.starts_with("The GIF file is damaged: ") || message.starts_with("The animation is ") ||
         message.starts_with("The animation's frames would take more than ") ||
         message.starts_with("The animation uses every colour") || message == "Out of system resources";
}

// Writing composes every frame twice and reading decodes it again: only
// animations that stay small that way are written, so a run stays short.
constexpr std::uint64_t kWriteBudget = std::uint64_t{1} << 20;

void CheckDocument(const GifDocument& document) {
  const Sprite& sprite = document.sprite;
  FUZZ_CHECK(sprite.Width() >= 1 && sprite.Height() >= 1);
  FUZZ_CHECK(sprite.Width() <= Picture::kMaxSide && sprite.Height() <= Picture::kMaxSide);
  FUZZ_CHECK(sprite.FrameCount() >= 1 && sprite.LayerCount() == 1);
  FUZZ_CHECK((document.transparentColor & ~kRgbMask) == 0);
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    const std::int32_t duration = sprite.Frame(f).durationMs;
    FUZZ_CHECK(duration >= 20 && duration % 10 == 0);
    const SpriteCel* cel = sprite.Cel(f, 0);
    FUZZ_CHECK(cel != nullptr);
    FUZZ_CHECK(cel->picture.GetWidth() == sprite.Width() && cel->picture.GetHeight() == sprite.Height());
    FUZZ_CHECK(cel->alpha.empty());
  }
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::fuzz;

  GifDocument document;
  try {
    document = ReadGifFile(std::span<const std::uint8_t>(data, size));
  } catch (const Failure& failure) {
    FUZZ_CHECK(IsReaderMessage(failure.what()));
    return 0;
  }
  CheckDocument(document);
  const Sprite& sprite = document.sprite;
  const std::uint64_t cost = std::uint64_t{static_cast<std::uint32_t>(sprite.Width())} *
                             static_cast<std::uint32_t>(sprite.Height()) * static_cast<std::uint32_t>(sprite.FrameCount());
  if (cost > kWriteBudget) return 0;

  const ColorValue transparent = document.transparentColor;
  const GifDocument back = ReadGifFile(WriteGifFile(sprite, transparent), transparent);
  CheckDocument(back);
  FUZZ_CHECK(back.notes.empty());
  FUZZ_CHECK(back.sprite.Width() == sprite.Width() && back.sprite.Height() == sprite.Height());
  FUZZ_CHECK(back.sprite.FrameCount() == sprite.FrameCount());
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    FUZZ_CHECK(back.sprite.Frame(f) == sprite.Frame(f));
    const std::span<const ColorValue> before = sprite.Cel(f, 0)->picture.Pixels();
    const std::span<const ColorValue> after = back.sprite.Cel(f, 0)->picture.Pixels();
    std::set<ColorValue> colors;
    bool anyTransparent = false;
    for (std::size_t i = 0; i < before.size(); ++i) {
      FUZZ_CHECK((before[i] == transparent) == (after[i] == back.transparentColor));
      if (before[i] == transparent) {
        anyTransparent = true;
      } else if (colors.size() <= 256) {
        colors.insert(before[i]);
      }
    }
    if (colors.size() + (anyTransparent ? 1 : 0) > 256) continue;  // reduced: near, not exact
    for (std::size_t i = 0; i < before.size(); ++i)
      if (before[i] != transparent) FUZZ_CHECK(after[i] == before[i]);
  }
  return 0;
}
