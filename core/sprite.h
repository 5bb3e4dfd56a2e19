#pragma once
// The document as an animator sees it: a sprite of frames and layers.
//
// A sprite has one width and height, an ordered list of frames (each shown
// for its duration) and an ordered list of layers, bottom first (each with
// a name, shown or hidden, locked or not, and an opacity). Where a frame
// and a layer meet is a cel: a picture of the sprite's size, or nothing.
// An empty cel holds no pixels at all.
//
// Cels are held by reference: two cells of the table may hold the same
// cel, which is then one picture shown in several frames (a linked cel),
// and a change to it shows in all of them. Copying a sprite copies its cels
// and keeps the links within the copy; the pictures' grids are shared until
// one side changes them (Picture's copy on write), so a copy taken for undo
// costs next to nothing.
//
// A frame's picture is its visible layers composed bottom to top with the
// normal blending of the shared layered file format, in 8-bit RGBA: a
// pixel of the transparent colour (or, for a cel read from such a file, of
// alpha 0) lets what is below show through, and a layer's and a cel's
// opacity blend it over what is below. The result becomes a Picture as a
// PNG does when it is read: a pixel of alpha below 128 takes the
// transparent colour, every other keeps its colour. With one frame and one
// opaque layer, a frame's picture is its cel's picture.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/picture.h"

namespace tessaline {

struct SpriteFrame {
  static constexpr std::int32_t kDefaultDurationMs = 100;
  std::int32_t durationMs = kDefaultDurationMs;
  friend bool operator==(const SpriteFrame&, const SpriteFrame&) = default;
};

struct SpriteLayer {
  std::string name;
  bool visible = true;
  bool locked = false;
  std::uint8_t opacity = 255;
  friend bool operator==(const SpriteLayer&, const SpriteLayer&) = default;
};

// A cel's pixels: a picture of the sprite's size. Pixels of the
// transparent colour the sprite is composed with are transparent. A cel
// read from a file whose pixels have other alpha values than 0 and 255
// keeps them in `alpha` (one byte a pixel, row by row); empty means every
// pixel is opaque but those of the transparent colour.
struct SpriteCel {
  Picture picture;
  std::vector<std::uint8_t> alpha;
  std::uint8_t opacity = 255;
};

class Sprite {
 public:
  // One frame and one layer ("Layer 1") whose cel is `picture`; the
  // sprite takes the picture's size.
  explicit Sprite(Picture picture);
  // width x height, one frame and one layer, its cel empty.
  Sprite(std::int32_t width, std::int32_t height);

  // A copy with cels of its own, linked as the original's are.
  Sprite(const Sprite& other);
  Sprite& operator=(const Sprite& other);
  Sprite(Sprite&&) noexcept = default;
  Sprite& operator=(Sprite&&) noexcept = default;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  int FrameCount() const { return static_cast<int>(frames_.size()); }
  int LayerCount() const { return static_cast<int>(layers_.size()); }

  const SpriteFrame& Frame(int frame) const { return frames_.at(static_cast<std::size_t>(frame)); }
  SpriteFrame& Frame(int frame) { return frames_.at(static_cast<std::size_t>(frame)); }
  const SpriteLayer& Layer(int layer) const { return layers_.at(static_cast<std::size_t>(layer)); }
  SpriteLayer& Layer(int layer) { return layers_.at(static_cast<std::size_t>(layer)); }

  // The cel where `frame` and `layer` meet; null for an empty one.
  const SpriteCel* Cel(int frame, int layer) const { return CelRef(frame, layer).get(); }
  // The same, to be changed: a change shows in every frame the cel is
  // linked into.
  SpriteCel* MutableCel(int frame, int layer) { return CelRef(frame, layer).get(); }
  // Puts a cel of `picture` (which must have the sprite's size; Failure
  // otherwise) in the place, unlinked from any other.
  void SetCel(int frame, int layer, Picture picture);
  void SetCel(int frame, int layer, SpriteCel cel);
  void ClearCel(int frame, int layer);
  // The cel of (fromFrame, layer) shown in `toFrame` too, linked.
  void LinkCel(int fromFrame, int toFrame, int layer);
  // Whether the two frames show the very same cel of `layer` (both empty
  // is no link).
  bool Linked(int frameA, int frameB, int layer) const;
  // The cel where `frame` and `layer` meet, made first (a picture of the
  // transparent colour) when it is empty: what painting into an empty
  // cel needs.
  SpriteCel& CelForPainting(int frame, int layer, ColorValue transparentColor);

  // --- The timeline's commands. Positions are checked (std::out_of_range).
  // A new frame at `at` whose cels are copies of frame `copyOf`'s (not
  // linked to them), with its duration; an empty frame of the default
  // duration when `copyOf` is negative.
  void InsertFrame(int at, int copyOf = -1);
  // Not the last frame: a sprite has at least one (Failure).
  void RemoveFrame(int frame);
  // The frame at `from` taken out and put back at `to` (its place among
  // the frames left), its cels with it.
  void MoveFrame(int from, int to);
  // A new layer at `at` (0 is the bottom), its cels empty.
  void InsertLayer(int at, SpriteLayer layer);
  // A copy of layer `layer` above it, named "<name> copy", its cels copies
  // (linked among themselves as the original's are).
  void DuplicateLayer(int layer);
  // Not the last layer (Failure).
  void RemoveLayer(int layer);
  void MoveLayer(int from, int to);
  // Layer `layer` composed onto the one below it in every frame, as the
  // frame's picture would show the two (the layer's opacity, the cels'
  // opacity and alpha), into the lower layer's cels, which lose their
  // links; the upper layer goes. Hidden, the upper layer is dropped
  // without showing. Not the bottom layer (Failure).
  void MergeDown(int layer, ColorValue transparentColor);

  // Every cel's picture, and the sprite's size, changed by `change` (a
  // flip, a turn, a new canvas size), which must give every picture of one
  // size the same new size: each cel once, however many frames it is
  // linked into. Empty cels stay empty. A cel's alpha is kept only while
  // its picture keeps its size. With every cel empty, the new size is what
  // `change` makes of a picture of the sprite's size.
  void ForEachCelPicture(const std::function<void(Picture&)>& change);

  // --- Composition.
  // The frame's RGBA, four bytes a pixel, row by row.
  std::vector<std::uint8_t> ComposeRgba(int frame, ColorValue transparentColor) const;
  // The frame's picture: alpha below 128 takes `transparentColor`.
  Picture ComposeFrame(int frame, ColorValue transparentColor) const;
  // The shown layers first..last (both included; none when last < first)
  // of `frame`, composed onto nothing.
  std::vector<std::uint8_t> ComposeLayersRgba(int frame, int firstLayer, int lastLayer,
                                              ColorValue transparentColor) const;
  // Layer `layer` alone in `frame`, composed as if it were the only
  // visible layer (its opacity and its cel's kept), hidden or not.
  std::vector<std::uint8_t> ComposeLayerRgba(int frame, int layer, ColorValue transparentColor) const;
  Picture ComposeLayer(int frame, int layer, ColorValue transparentColor) const;

  // Pixel memory the cels hold, each linked cel once (the grids' bytes).
  std::size_t CelBytes() const;

 private:
  using CelPtr = std::shared_ptr<SpriteCel>;
  const CelPtr& CelRef(int frame, int layer) const;
  CelPtr& CelRef(int frame, int layer);
  void CheckFrame(int frame) const;
  void CheckLayer(int layer) const;
  void CheckPicture(const Picture& picture) const;
  std::string FreeLayerName(const std::string& base) const;
  // The cels of `frame` over `rgba`, layers [firstLayer, lastLayer].
  void ComposeOnto(std::vector<std::uint8_t>& rgba, int frame, int firstLayer, int lastLayer,
                   ColorValue transparentColor, bool hiddenToo) const;

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<SpriteFrame> frames_;
  std::vector<SpriteLayer> layers_;
  // cels_[frame][layer]
  std::vector<std::vector<CelPtr>> cels_;
};

// The shared format's normal blending of one RGBA pixel `src` over
// `backdrop` at `opacity` (0-255), 8-bit arithmetic rounded as the format
// rounds it.
void BlendNormal(std::uint8_t* backdrop, const std::uint8_t* src, std::uint8_t opacity);

// A * B / 255 rounded, as the format computes it.
constexpr std::uint8_t MulUn8(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t t = a * b + 0x80;
  return static_cast<std::uint8_t>(((t >> 8) + t) >> 8);
}

}  // namespace tessaline
