#pragma once
// The layered sprite file other pixel editors share (.aseprite, .ase):
// a 128-byte header, then each frame's chunks (layers, cels, palettes,
// tags), little-endian throughout, cel pixels compressed with zlib.
//
// Reading gives the sprite as Tessaline keeps one (core/sprite.h): RGBA,
// grayscale and indexed sprites (through the palette, the transparent index
// transparent in every layer but the background), raw, compressed and
// linked cels, cels offset from the origin or partly outside the canvas
// (cut to it), layer groups (a layer in a hidden group is hidden, and the
// groups themselves are no layers here), layer and cel opacity, frame
// durations and tags. Unknown chunks are skipped. What is read but not
// shown as the file means it (blend modes other than normal, tilemap
// layers, cels in front of or behind their layer) is listed in the notes,
// one line each, for the status bar.
//
// Every size and count is checked against the file's length and the
// picture's bound before anything is allocated, and the pixels all cels
// take, and all the bytes inflated, are bounded: a damaged or hostile file
// is one Failure with one clear message.
//
// Writing gives an RGBA sprite: a layer chunk per layer, each cel
// compressed and cut to its pixels that are not transparent, linked cels
// as links, the tags, and a small palette, as other programs open them.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/sprite.h"

namespace tessaline {

struct AseTag {
  std::int32_t from = 0;
  std::int32_t to = 0;
  std::uint8_t direction = 0;  // forward, reverse, ping-pong, ping-pong reverse
  std::uint16_t repeat = 0;
  std::array<std::uint8_t, 3> color{};
  std::string name;
  friend bool operator==(const AseTag&, const AseTag&) = default;
};

struct AseDocument {
  Sprite sprite{1, 1};
  std::vector<AseTag> tags;
  // The colour the cels' transparent pixels have: the caller's unless an
  // opaque pixel of the file has it, then the next colour none has.
  ColorValue transparentColor = TransparentMarker;
  // What the sprite shows otherwise than the file means, a line each.
  std::vector<std::string> notes;
};

// Whether the bytes begin as such a file (the header's magic number).
bool LooksLikeAseFile(std::span<const std::uint8_t> bytes);

// Throws Failure: "The sprite file is damaged: <what>", "The sprite is W x
// H pixels; the largest is 8192 x 8192", "The sprite's cels would take more
// than 1024 MB".
AseDocument ReadAseFile(std::span<const std::uint8_t> bytes, ColorValue transparentColor = TransparentMarker);

// A file's frames composed one at a time, straight from its bytes (which
// must outlive it): what the converter needs, without every cel of the
// sprite made at once. Opening reads and checks the whole file, every
// cel's compressed pixels included, and fails as ReadAseFile does; then
// composing a frame cannot fail on the file. A frame's RGBA is exactly what
// ReadAseFile's sprite composes for it (Sprite::ComposeRgba), and a layer's
// what Sprite::ComposeLayerRgba gives.
class AseFrames {
 public:
  explicit AseFrames(std::span<const std::uint8_t> bytes);
  ~AseFrames();
  AseFrames(AseFrames&&) noexcept;
  AseFrames& operator=(AseFrames&&) noexcept;

  int FrameCount() const;
  std::int32_t Width() const;
  std::int32_t Height() const;
  std::int32_t DurationMs(int frame) const;
  int LayerCount() const;
  const std::string& LayerName(int layer) const;
  const std::vector<std::string>& Notes() const;
  // Frame `frame`'s shown layers composed, or `layer` alone (shown or
  // not) when it is not negative: RGBA, four bytes a pixel, row by row.
  std::vector<std::uint8_t> ComposeRgba(int frame, int layer = -1) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Pixels of `transparentColor` are written transparent.
std::vector<std::uint8_t> WriteAseFile(const Sprite& sprite, std::span<const AseTag> tags,
                                       ColorValue transparentColor);

}  // namespace tessaline
