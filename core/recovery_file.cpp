#include "core/recovery_file.h"

#include <algorithm>
#include <cstring>

#include "core/failure.h"
#include "core/int_text.h"
#include "core/picture.h"

namespace tessaline {
namespace {

// The first version ends after the pixels; the second keeps a sprite's
// file and cel after them.
constexpr char kMagic[8] = {'T', 'S', 'L', 'R', 'C', 'V', '0', '2'};
constexpr char kMagicFirst[8] = {'T', 'S', 'L', 'R', 'C', 'V', '0', '1'};
// No sprite's file is larger than this.
constexpr std::uint64_t kMaxSprite = std::uint64_t{1} << 30;
// No text the file keeps is longer than this (file paths included).
constexpr std::uint32_t kMaxText = 64 * 1024;

// FNV-1a; `hash` carries the sum of the bytes before these on.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes, std::uint64_t hash = 14695981039346656037ull) {
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// Writes little-endian words and length-prefixed texts into a buffer sized
// beforehand.
class Writer {
 public:
  explicit Writer(std::uint8_t* at) : at_(at) {}
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) *at_++ = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void Bytes(const void* data, std::size_t n) {
    if (n != 0) std::memcpy(at_, data, n);
    at_ += n;
  }
  void Text(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    Bytes(text.data(), text.size());
  }

 private:
  std::uint8_t* at_;
};

[[noreturn]] void Damaged() { throw RecoveryDamaged(); }

// Whether the size boxes' texts give the stored size, as the restore will
// apply them: the window reads both boxes, and only when both hold numbers
// does it set the width and then the height, each only when the picture
// can take it. Any other outcome would turn the stored pixels into another
// picture (a 1 x 1 file whose texts say 8192 into 8192 x 8192 of black).
bool TextsGiveTheSize(const RecoveryState& state) {
  const auto width = TextToInt(state.widthText);
  const auto height = TextToInt(state.heightText);
  if (!width || !height) return true;
  const auto fits = [](std::int32_t side) { return side >= 0 && side <= Picture::kMaxSide; };
  if (!fits(*width)) return true;
  if (*width != state.width) return false;
  return !fits(*height) || *height == state.height;
}

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::span<const std::uint8_t> Take(std::size_t n) {
    if (bytes_.size() - at_ < n) Damaged();
    const auto part = bytes_.subspan(at_, n);
    at_ += n;
    return part;
  }
  std::uint32_t U32() {
    const auto b = Take(4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }
  std::string Text() {
    const std::uint32_t n = U32();
    if (n > kMaxText) Damaged();
    const auto b = Take(n);
    return std::string(b.begin(), b.end());
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

void EncodeRecovery(const RecoveryState& state, std::span<const ColorValue> pixels,
                    const std::function<void(std::span<const std::uint8_t>)>& put) {
  std::vector<std::uint8_t> head(sizeof kMagic + 4 * 4 + state.widthText.size() + state.heightText.size() +
                                 state.documentName.size() + state.documentPath.size() + 4 * 4);
  Writer w(head.data());
  w.Bytes(kMagic, sizeof kMagic);
  w.Text(state.widthText);
  w.Text(state.heightText);
  w.Text(state.documentName);
  w.Text(state.documentPath);
  w.U32(static_cast<std::uint32_t>(state.width));
  w.U32(static_cast<std::uint32_t>(state.height));
  w.U32(state.brush);
  w.U32(pixels.empty() ? 0 : 1);
  std::uint64_t sum = Checksum(head);
  put(head);
  // The pixels a slice at a time, each checked into the sum as it goes.
  constexpr std::size_t kSlice = std::size_t{1} << 16;
  std::vector<std::uint8_t> slice(std::min(pixels.size(), kSlice) * 4);
  for (std::size_t from = 0; from < pixels.size(); from += kSlice) {
    const std::size_t n = std::min(kSlice, pixels.size() - from);
    Writer pw(slice.data());
    for (std::size_t i = 0; i < n; ++i) pw.U32(pixels[from + i]);
    const std::span<const std::uint8_t> bytes(slice.data(), n * 4);
    sum = Checksum(bytes, sum);
    put(bytes);
  }
  std::uint8_t spriteHead[4];
  Writer sw(spriteHead);
  sw.U32(static_cast<std::uint32_t>(state.sprite.size()));
  sum = Checksum(spriteHead, sum);
  put(spriteHead);
  sum = Checksum(state.sprite, sum);
  if (!state.sprite.empty()) put(state.sprite);
  std::uint8_t tail[16];
  Writer tw(tail);
  tw.U32(static_cast<std::uint32_t>(state.spriteFrame));
  tw.U32(static_cast<std::uint32_t>(state.spriteLayer));
  sum = Checksum(std::span<const std::uint8_t>(tail, 8), sum);
  tw.U32(static_cast<std::uint32_t>(sum));
  tw.U32(static_cast<std::uint32_t>(sum >> 32));
  put(tail);
}

std::vector<std::uint8_t> EncodeRecovery(const RecoveryState& state) {
  std::vector<std::uint8_t> out;
  EncodeRecovery(state, state.pixels,
                 [&out](std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); });
  return out;
}

RecoveryState DecodeRecovery(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof kMagic + 8) Damaged();
  const bool second = std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
  if (!second && std::memcmp(bytes.data(), kMagicFirst, sizeof kMagicFirst) != 0) Damaged();
  const auto body = bytes.first(bytes.size() - 8);
  Reader sumReader(bytes.last(8));
  const std::uint64_t sum = sumReader.U32() | std::uint64_t{sumReader.U32()} << 32;
  if (Checksum(body) != sum) Damaged();

  Reader in(body);
  in.Take(sizeof kMagic);
  RecoveryState state;
  state.widthText = in.Text();
  state.heightText = in.Text();
  state.documentName = in.Text();
  state.documentPath = in.Text();
  state.width = static_cast<std::int32_t>(in.U32());
  state.height = static_cast<std::int32_t>(in.U32());
  state.brush = in.U32();
  const std::uint32_t hasPixels = in.U32();
  if (state.width < 0 || state.height < 0 || state.width > Picture::kMaxSide || state.height > Picture::kMaxSide ||
      hasPixels > 1 || (hasPixels == 1) != (state.width > 0 && state.height > 0) || !TextsGiveTheSize(state)) {
    Damaged();
  }
  if (hasPixels) {
    const std::size_t count = static_cast<std::size_t>(state.width) * static_cast<std::size_t>(state.height);
    const auto raw = in.Take(count * 4);
    state.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      state.pixels[i] = std::uint32_t{raw[4 * i]} | std::uint32_t{raw[4 * i + 1]} << 8 |
                        std::uint32_t{raw[4 * i + 2]} << 16 | std::uint32_t{raw[4 * i + 3]} << 24;
      if (state.pixels[i] & kTopByteMask) Damaged();
    }
  }
  if (second) {
    const std::uint32_t size = in.U32();
    if (size > kMaxSprite) Damaged();
    const auto sprite = in.Take(size);
    state.sprite.assign(sprite.begin(), sprite.end());
    state.spriteFrame = static_cast<std::int32_t>(in.U32());
    state.spriteLayer = static_cast<std::int32_t>(in.U32());
    if (state.spriteFrame < 0 || state.spriteLayer < 0) Damaged();
  }
  if (!in.AtEnd()) Damaged();
  return state;
}

}  // namespace tessaline
