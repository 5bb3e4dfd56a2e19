// The layered sprite file's reader on any bytes.
//
// A file either reads or is refused with one of the reader's messages
// (damaged, too large, too costly, out of memory), never anything else. A
// sprite read keeps the bounds (sides within the picture's, at least one
// frame and one layer, every cel of the sprite's size with its alpha
// covering it or absent), its tags name frames it has, and its transparent
// colour is a plain colour. Written again and read back, it has the same
// frames, layers, links and composed pictures: what Tessaline writes it
// reads as it was.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/sprite.h"
#include "fuzz/fuzz_support.h"
#include "statements/ase_file.h"

namespace tessaline::fuzz {
namespace {

bool IsReaderMessage(std::string_view message) {
  return message.starts_with("The sprite file is damaged: ") || message.starts_with("The sprite is ") ||
         message.starts_with("The sprite's cels would take more than ") ||
         message.starts_with("The sprite uses every colour") || message == "Out of system resources";
}

// Composing is width x height x layers for each frame: only sprites that
// stay small that way are composed, so a run stays short.
constexpr std::uint64_t kComposeBudget = std::uint64_t{1} << 20;

void CheckSprite(const AseDocument& document) {
  const Sprite& sprite = document.sprite;
  FUZZ_CHECK(sprite.Width() >= 1 && sprite.Height() >= 1);
  FUZZ_CHECK(sprite.Width() <= Picture::kMaxSide && sprite.Height() <= Picture::kMaxSide);
  FUZZ_CHECK(sprite.FrameCount() >= 1 && sprite.LayerCount() >= 1);
  FUZZ_CHECK((document.transparentColor & ~kRgbMask) == 0);
  const std::size_t pixels = static_cast<std::size_t>(sprite.Width()) * static_cast<std::size_t>(sprite.Height());
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    FUZZ_CHECK(sprite.Frame(f).durationMs > 0);
    for (int l = 0; l < sprite.LayerCount(); ++l) {
      const SpriteCel* cel = sprite.Cel(f, l);
      if (cel == nullptr) continue;
      FUZZ_CHECK(cel->picture.GetWidth() == sprite.Width() && cel->picture.GetHeight() == sprite.Height());
      FUZZ_CHECK(cel->alpha.empty() || cel->alpha.size() == pixels);
    }
  }
  for (const AseTag& tag : document.tags) FUZZ_CHECK(tag.from <= tag.to && tag.to < sprite.FrameCount());
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::fuzz;

  AseDocument document;
  try {
    document = ReadAseFile(std::span<const std::uint8_t>(data, size));
  } catch (const Failure& failure) {
    FUZZ_CHECK(IsReaderMessage(failure.what()));
    return 0;
  }
  CheckSprite(document);
  const Sprite& sprite = document.sprite;
  const std::uint64_t cost = std::uint64_t{static_cast<std::uint32_t>(sprite.Width())} *
                             static_cast<std::uint32_t>(sprite.Height()) * static_cast<std::uint32_t>(sprite.FrameCount()) *
                             static_cast<std::uint32_t>(sprite.LayerCount());
  if (cost > kComposeBudget) return 0;

  const ColorValue transparent = document.transparentColor;
  const std::vector<std::uint8_t> written = WriteAseFile(sprite, document.tags, transparent);
  const AseDocument back = ReadAseFile(written, transparent);
  FUZZ_CHECK(back.transparentColor == transparent);
  FUZZ_CHECK(back.tags == document.tags);
  FUZZ_CHECK(back.sprite.FrameCount() == sprite.FrameCount() && back.sprite.LayerCount() == sprite.LayerCount());
  for (int l = 0; l < sprite.LayerCount(); ++l) FUZZ_CHECK(back.sprite.Layer(l) == sprite.Layer(l));
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    FUZZ_CHECK(back.sprite.Frame(f) == sprite.Frame(f));
    FUZZ_CHECK(back.sprite.ComposeRgba(f, transparent) == sprite.ComposeRgba(f, transparent));
  }
  return 0;
}
