// The recovery file's decoder on any bytes, and its encoder on states made
// from the input.
//
// The first input byte picks what the rest is:
// - bits 0-1 = 0: the file as it stands. Random bytes rarely carry the right
//   checksum, so this mode mostly tries the magic and the checksum.
// - bits 0-1 = 1: the file with its last eight bytes replaced by the right
//   checksum of the rest, so that changed bytes reach the fields behind it.
// - bits 0-1 = 2 or 3: a state made from the rest (texts, a small picture,
//   any brush), encoded and decoded: the same state comes back.
//
// Decoding gives a state or the one message of a damaged file, never
// anything else. A decoded state keeps the rules of the file (a size within
// the Picture's bound, width x height pixels or none, plain colours) and
// encodes to exactly the bytes it was read from: the format has one
// spelling for each state. While decoding, no single allocation is larger
// than the input, so a file that announces the largest picture but does not
// hold it costs nothing.

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/int_text.h"
#include "core/picture.h"
#include "core/recovery_file.h"
#include "fuzz/fuzz_support.h"

namespace tessaline::fuzz {
namespace {

std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargestAllocation{0};

void OnMalloc(const volatile void*, std::size_t size) {
  if (!gWatching.load(std::memory_order_relaxed)) return;
  std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
  while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
  }
}
void OnFree(const volatile void*) {}

constexpr std::string_view kDamaged = "The recovery file is damaged";
// Room for the exception and its message beside what the input pays for.
constexpr std::size_t kAllocationSlack = 4096;

// The file's checksum (64-bit FNV-1a of everything before it), put in place
// little-endian.
void FixChecksum(std::vector<std::uint8_t>& file) {
  if (file.size() < 8) return;
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < file.size() - 8; ++i) hash = (hash ^ file[i]) * 1099511628211ull;
  for (std::size_t i = 0; i < 8; ++i) file[file.size() - 8 + i] = static_cast<std::uint8_t>(hash >> (8 * i));
}

void Decode(const std::vector<std::uint8_t>& file) {
  RecoveryState state;
  gLargestAllocation = 0;
  gWatching = true;
  try {
    state = DecodeRecovery(file);
  } catch (const Failure& failure) {
    gWatching = false;
    FUZZ_CHECK(failure.what() == kDamaged);
    FUZZ_CHECK(gLargestAllocation.load() <= file.size() + kAllocationSlack);
    return;
  }
  gWatching = false;
  FUZZ_CHECK(gLargestAllocation.load() <= file.size() + kAllocationSlack);

  FUZZ_CHECK(state.width >= 0 && state.height >= 0);
  FUZZ_CHECK(state.width <= Picture::kMaxSide && state.height <= Picture::kMaxSide);
  const std::size_t count = static_cast<std::size_t>(state.width) * static_cast<std::size_t>(state.height);
  FUZZ_CHECK(state.pixels.size() == count);
  for (const ColorValue c : state.pixels) FUZZ_CHECK((c & kTopByteMask) == 0);
  FUZZ_CHECK(state.spriteFrame >= 0 && state.spriteLayer >= 0);
  // The second version is written back byte for byte; the first, which
  // keeps no sprite, as the second version of the same state.
  if (file[7] == '2') {
    FUZZ_CHECK(EncodeRecovery(state) == file);
  } else {
    FUZZ_CHECK(state.sprite.empty());
    FUZZ_CHECK(DecodeRecovery(EncodeRecovery(state)) == state);
  }
}

std::string Text(InputBytes& in) {
  // Mostly short texts; now and then one of a few hundred bytes.
  const std::size_t length = in.Byte() % 64 * (in.Byte() % 8 == 0 ? 8 : 1);
  std::string text;
  for (std::size_t i = 0; i < length && in.Left() > 0; ++i) text += static_cast<char>(in.Byte());
  return text;
}

void EncodeAndDecode(unsigned options, InputBytes& in) {
  RecoveryState state;
  state.widthText = Text(in);
  state.heightText = Text(in);
  state.documentName = Text(in);
  state.documentPath = Text(in);
  state.brush = in.U32();
  // A picture without pixels keeps its size: one side may be zero.
  state.width = in.Byte() % 33;
  state.height = in.Byte() % 33;
  if (state.width > 0 && state.height > 0) {
    state.pixels.resize(static_cast<std::size_t>(state.width) * static_cast<std::size_t>(state.height));
    for (ColorValue& c : state.pixels) c = options & 4 ? in.U32() & kRgbMask : RgbToColor(in.Byte(), 0, in.Byte());
  }
  // Now and then a cel of a sprite: the sprite's file and the cel's place.
  if (options & 8) {
    state.sprite.resize(in.Byte() % 64);
    for (std::uint8_t& b : state.sprite) b = in.Byte();
    state.spriteFrame = in.Byte();
    state.spriteLayer = in.Byte();
  }
  const std::vector<std::uint8_t> file = EncodeRecovery(state);
  try {
    FUZZ_CHECK(DecodeRecovery(file) == state);
  } catch (const RecoveryDamaged&) {
    // Refused only for size texts that the restore would turn into another
    // size than the one stored: both numbers, and a width the picture can
    // take that differs, or a good width and a height it can take that
    // differs.
    const auto width = TextToInt(state.widthText);
    const auto height = TextToInt(state.heightText);
    const auto fits = [](std::int32_t side) { return side >= 0 && side <= Picture::kMaxSide; };
    FUZZ_CHECK(width && height && fits(*width) &&
               (*width != state.width || (fits(*height) && *height != state.height)));
  }
  Decode(file);
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(tessaline::fuzz::OnMalloc, tessaline::fuzz::OnFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline::fuzz;
  InputBytes in(data, size);
  const unsigned options = in.Byte();
  if ((options & 3) < 2) {
    const auto rest = in.Rest();
    std::vector<std::uint8_t> file(rest.begin(), rest.end());
    if (options & 1) FixChecksum(file);
    Decode(file);
  } else {
    EncodeAndDecode(options, in);
  }
  return 0;
}
