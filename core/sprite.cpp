/*
 * Keeps a grid of cels, one row per frame and one slot per layer, and flattens it into RGBA or a
 * Picture. Slots are shared pointers: an empty one has no pixels, and frames holding the same
 * pointer are linked, so painting one changes them all. The frame list, the layer list and the
 * grid must change together, which the insert, remove and move methods see to. Composing runs from
 * the lowest layer index up, through ComposeOnto and BlendNormal. The transparent colour is not
 * stored here but passed in by the caller, who must use the same one for painting, merging and
 * composing.
 */
#include "core/sprite.h"

#include <algorithm>
#include <map>
#include <span>
#include <stdexcept>
#include <utility>

#include "core/failure.h"

namespace tessaline {

// Lays one RGBA pixel over another in place. Colours are not multiplied by their alpha, so the mix
// is weighted by the source's share of the resulting alpha.
void BlendNormal(std::uint8_t* backdrop, const std::uint8_t* src, std::uint8_t opacity) {
  if (backdrop[3] == 0) {
    // A pixel left with no alpha at all has no colour either, whatever the
    // source had: the frame looks the same however many such layers lie on
    // it.
    backdrop[3] = MulUn8(src[3], opacity);
    const bool shows = backdrop[3] != 0;
    backdrop[0] = shows ? src[0] : 0;
    backdrop[1] = shows ? src[1] : 0;
    backdrop[2] = shows ? src[2] : 0;
    return;
  }
  if (src[3] == 0) return;
  const int sa = MulUn8(src[3], opacity);
  const int ba = backdrop[3];
  // The two alphas together, less their overlap, which the plain sum counts twice.
  const int ra = sa + ba - MulUn8(static_cast<std::uint32_t>(ba), static_cast<std::uint32_t>(sa));
  for (int c = 0; c < 3; ++c) {
    const int b = backdrop[c];
    // With sa 128 and ra 255, a channel of 100 under 200 becomes 100 + 100 * 128 / 255 = 150. The
    // difference may be negative, which is why the sum is done in int.
    backdrop[c] = static_cast<std::uint8_t>(b + (src[c] - b) * sa / ra);
  }
  backdrop[3] = static_cast<std::uint8_t>(ra);
}

namespace {

// The item at `from` taken out and put back at `to`, its place among the
// items left.
template <typename List>
void MoveItem(List& list, int from, int to) {
  // The item ends at index `to` whichever way it moves: in A B C D, moving 0 to 2 leaves B C D and
  // then gives B C A D.
  auto item = std::move(list[static_cast<std::size_t>(from)]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(item));
}

// A cel's pixel i as RGBA; a transparent one is 0, 0, 0, 0, as the
// composition starts.
void CelPixel(const SpriteCel& cel, std::size_t i, ColorValue color, ColorValue transparentColor,
              std::uint8_t* out) {
  // The colour is tested before the alpha, so a transparent pixel stays transparent whatever its
  // alpha entry says.
  if (color == transparentColor) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  out[0] = RedOf(color);
  out[1] = GreenOf(color);
  out[2] = BlueOf(color);
  // An empty alpha list means that all pixels not of the transparent colour are opaque.
  out[3] = cel.alpha.empty() ? 255 : cel.alpha[i];
}

// RGBA back to a cel: alpha 0 takes the transparent colour; other values
// than 0 and 255 are kept in the cel's alpha.
SpriteCel CelOfRgba(const std::vector<std::uint8_t>& rgba, std::int32_t width, std::int32_t height,
                    ColorValue transparentColor) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<ColorValue> pixels(count);
  bool partial = false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = &rgba[4 * i];
    pixels[i] = p[3] == 0 ? transparentColor : RgbToColor(p[0], p[1], p[2]);
    partial = partial || (p[3] != 0 && p[3] != 255);
  }
  SpriteCel cel;
  cel.picture.ReplaceResolved(width, height, std::move(pixels));
  // With alphas of 0 and 255 alone the transparent colour says everything, and the list stays
  // empty, which also lets ComposeOnto take its short path. One value between them, such as 128,
  // makes the list cover all pixels.
  if (partial) {
    cel.alpha.resize(count);
    for (std::size_t i = 0; i < count; ++i) cel.alpha[i] = rgba[4 * i + 3];
  }
  return cel;
}

}  // namespace

// The other constructor sets up the single frame and layer first. An empty picture leaves their
// cel empty.
Sprite::Sprite(Picture picture) : Sprite(picture.GetWidth(), picture.GetHeight()) {
  if (!picture.IsEmpty()) {
    // The picture may arrive with a listener and recorder from its former place; they must not
    // hear of changes to the cel.
    picture.SetChangeListener(nullptr);
    picture.SetChangeRecorder(nullptr);
    cels_[0][0] = std::make_shared<SpriteCel>(SpriteCel{std::move(picture), {}, 255});
  }
}

// Starts with one frame, one layer and one empty slot. RemoveFrame and RemoveLayer refuse to go
// below that.
Sprite::Sprite(std::int32_t width, std::int32_t height) : width_(width), height_(height) {
  Picture::CheckSize(width, height);
  frames_.emplace_back();
  layers_.push_back(SpriteLayer{"Layer 1"});
  cels_.assign(1, std::vector<CelPtr>(1));
}

// Copies the pixels but keeps the links: if frames 0 and 2 share a cel, their copies share one new
// cel. Copying the pointers alone would let painting in one sprite change the other.
Sprite::Sprite(const Sprite& other)
    : width_(other.width_), height_(other.height_), frames_(other.frames_), layers_(other.layers_) {
  std::map<const SpriteCel*, CelPtr> copies;
  cels_.reserve(other.cels_.size());
  for (const auto& row : other.cels_) {
    std::vector<CelPtr>& mine = cels_.emplace_back();
    mine.reserve(row.size());
    for (const CelPtr& cel : row) {
      if (!cel) {
        mine.emplace_back();
        continue;
      }
      // The first sight of a cel puts a null entry in the map, which the next line fills; later
      // frames find the copy there.
      CelPtr& copy = copies[cel.get()];
      if (!copy) copy = std::make_shared<SpriteCel>(*cel);
      mine.push_back(copy);
    }
  }
}

Sprite& Sprite::operator=(const Sprite& other) {
  // The copy is made in full before it is moved in, so if copying throws, this sprite is
  // unchanged.
  if (this != &other) *this = Sprite(other);
  return *this;
}

void Sprite::CheckFrame(int frame) const {
  if (frame < 0 || frame >= FrameCount()) throw std::out_of_range("no such frame");
}

void Sprite::CheckLayer(int layer) const {
  if (layer < 0 || layer >= LayerCount()) throw std::out_of_range("no such layer");
}

void Sprite::CheckPicture(const Picture& picture) const {
  if (picture.GetWidth() != width_ || picture.GetHeight() != height_)
    throw Failure("A cel's picture must have the sprite's size");
}

const Sprite::CelPtr& Sprite::CelRef(int frame, int layer) const {
  CheckFrame(frame);
  CheckLayer(layer);
  return cels_[static_cast<std::size_t>(frame)][static_cast<std::size_t>(layer)];
}

// The reference is to the slot itself, so assigning through it changes this frame alone. It must
// not be kept across inserting, removing or moving frames or layers.
Sprite::CelPtr& Sprite::CelRef(int frame, int layer) {
  CheckFrame(frame);
  CheckLayer(layer);
  return cels_[static_cast<std::size_t>(frame)][static_cast<std::size_t>(layer)];
}

void Sprite::SetCel(int frame, int layer, Picture picture) { SetCel(frame, layer, SpriteCel{std::move(picture), {}, 255}); }

// A new cel takes the slot, which ends any link there; frames that shared the old cel keep it. A
// refused picture or alpha list leaves the slot as it was.
void Sprite::SetCel(int frame, int layer, SpriteCel cel) {
  CheckPicture(cel.picture);
  const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  if (!cel.alpha.empty() && cel.alpha.size() != count) throw Failure("A cel's alpha must cover its picture");
  cel.picture.SetChangeListener(nullptr);
  cel.picture.SetChangeRecorder(nullptr);
  CelRef(frame, layer) = std::make_shared<SpriteCel>(std::move(cel));
}

// Empties this slot alone; a cel linked from other frames lives on in them.
void Sprite::ClearCel(int frame, int layer) { CelRef(frame, layer).reset(); }

void Sprite::LinkCel(int fromFrame, int toFrame, int layer) {
  // An empty source slot empties the target as well.
  const CelPtr from = CelRef(fromFrame, layer);
  CelRef(toFrame, layer) = from;
}

bool Sprite::Linked(int frameA, int frameB, int layer) const {
  const CelPtr& a = CelRef(frameA, layer);
  // Two empty slots do not count as linked, though their pointers are equal.
  return a && a == CelRef(frameB, layer);
}

// Gives the cel itself and not a copy, so painting shows in all frames linked to it. An empty slot
// first gets a cel of the sprite's size.
SpriteCel& Sprite::CelForPainting(int frame, int layer, ColorValue transparentColor) {
  CelPtr& cel = CelRef(frame, layer);
  if (!cel) {
    Picture picture;
    // Set before SetSize, so that the brush is already the transparent colour when the pixels are
    // made.
    picture.SetBrushColor(transparentColor);
    picture.SetSize(width_, height_);
    cel = std::make_shared<SpriteCel>(SpriteCel{std::move(picture), {}, 255});
  }
  return *cel;
}

// `at` may equal the frame count, which appends. A negative `copyOf` makes an empty frame;
// otherwise it is an index from before the insertion.
void Sprite::InsertFrame(int at, int copyOf) {
  if (at < 0 || at > FrameCount()) throw std::out_of_range("no such frame place");
  if (copyOf >= 0) CheckFrame(copyOf);
  SpriteFrame frame;
  std::vector<CelPtr> row(layers_.size());
  if (copyOf >= 0) {
    frame = frames_[static_cast<std::size_t>(copyOf)];
    const auto& source = cels_[static_cast<std::size_t>(copyOf)];
    // Each cel is copied, not linked, so painting the new frame leaves its source alone.
    for (std::size_t l = 0; l < row.size(); ++l)
      if (source[l]) row[l] = std::make_shared<SpriteCel>(*source[l]);
  }
  frames_.insert(frames_.begin() + at, frame);
  cels_.insert(cels_.begin() + at, std::move(row));
}

void Sprite::RemoveFrame(int frame) {
  CheckFrame(frame);
  if (FrameCount() == 1) throw Failure("A sprite keeps at least one frame");
  frames_.erase(frames_.begin() + frame);
  cels_.erase(cels_.begin() + frame);
}

void Sprite::MoveFrame(int from, int to) {
  CheckFrame(from);
  CheckFrame(to);
  if (from == to) return;
  // Both lists move alike, so each frame keeps its row. Pointers move, not cels, and links
  // survive.
  MoveItem(frames_, from, to);
  MoveItem(cels_, from, to);
}

void Sprite::InsertLayer(int at, SpriteLayer layer) {
  if (at < 0 || at > LayerCount()) throw std::out_of_range("no such layer place");
  // Only an empty name is replaced; a given one is kept even if another layer has it.
  if (layer.name.empty()) layer.name = FreeLayerName("Layer");
  layers_.insert(layers_.begin() + at, std::move(layer));
  for (auto& row : cels_) row.insert(row.begin() + at, CelPtr());
}

// Takes the lowest free number: with "Layer 1" and "Layer 3" present, "Layer" gives "Layer 2".
std::string Sprite::FreeLayerName(const std::string& base) const {
  for (int n = 1;; ++n) {
    const std::string name = base + " " + std::to_string(n);
    if (std::none_of(layers_.begin(), layers_.end(), [&](const SpriteLayer& l) { return l.name == name; }))
      return name;
  }
}

// The copy goes directly above its source. Frames linked in the source layer are linked in the
// copy too, but no cel is shared between the two layers.
void Sprite::DuplicateLayer(int layer) {
  CheckLayer(layer);
  SpriteLayer copy = layers_[static_cast<std::size_t>(layer)];
  copy.name += " copy";
  layers_.insert(layers_.begin() + layer + 1, std::move(copy));
  std::map<const SpriteCel*, CelPtr> copies;
  for (auto& row : cels_) {
    const CelPtr& cel = row[static_cast<std::size_t>(layer)];
    CelPtr made;
    if (cel) {
      CelPtr& copyOf = copies[cel.get()];
      if (!copyOf) copyOf = std::make_shared<SpriteCel>(*cel);
      made = copyOf;
    }
    row.insert(row.begin() + layer + 1, std::move(made));
  }
}

void Sprite::RemoveLayer(int layer) {
  CheckLayer(layer);
  if (LayerCount() == 1) throw Failure("A sprite keeps at least one layer");
  layers_.erase(layers_.begin() + layer);
  // Each row loses the same slot, so that slot l still belongs to layer l.
  for (auto& row : cels_) row.erase(row.begin() + layer);
}

void Sprite::MoveLayer(int from, int to) {
  CheckLayer(from);
  CheckLayer(to);
  if (from == to) return;
  MoveItem(layers_, from, to);
  for (auto& row : cels_) MoveItem(row, from, to);
}

// Blends each frame's upper cel into the one below and then removes the upper layer. The lower
// layer keeps its name, visibility and opacity.
void Sprite::MergeDown(int layer, ColorValue transparentColor) {
  CheckLayer(layer);
  if (layer == 0) throw Failure("The bottom layer has no layer below it");
  const std::size_t upper = static_cast<std::size_t>(layer);
  const std::size_t lower = upper - 1;
  // A hidden upper layer adds nothing to the pixels, but it is still removed below, and its cels
  // with it.
  const bool showsUpper = layers_[upper].visible;
  // Frames sharing both cels merge once and stay linked.
  std::map<std::pair<const SpriteCel*, const SpriteCel*>, CelPtr> merged;
  for (std::size_t f = 0; f < cels_.size(); ++f) {
    auto& row = cels_[f];
    // The lower cel is left untouched here, along with its links.
    if (!row[upper] || !showsUpper) continue;
    // The key is the pair, as the result depends on both cels: frames sharing the lower cel but
    // not the upper get separate results. A null lower cel is a valid half of the key.
    CelPtr& done = merged[{row[lower].get(), row[upper].get()}];
    if (!done) {
      // The buffer starts as all zeros, so without a lower cel the upper one is blended onto full
      // transparency.
      std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
      // The lower cel as it stands, its own opacity taken into its pixels;
      // the layer's opacity stays the layer's.
      if (const SpriteCel* below = row[lower].get()) {
        const std::span<const ColorValue> pixels = below->picture.Pixels();
        for (std::size_t i = 0; i < pixels.size(); ++i) {
          CelPixel(*below, i, pixels[i], transparentColor, &rgba[4 * i]);
          rgba[4 * i + 3] = MulUn8(rgba[4 * i + 3], below->opacity);
        }
      }
      const SpriteCel& above = *row[upper];
      // The upper layer is about to go, so its opacity must be taken into the pixels along with
      // the cel's.
      const std::uint8_t opacity = MulUn8(above.opacity, layers_[upper].opacity);
      const std::span<const ColorValue> pixels = above.picture.Pixels();
      std::uint8_t src[4];
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        CelPixel(above, i, pixels[i], transparentColor, src);
        BlendNormal(&rgba[4 * i], src, opacity);
      }
      done = std::make_shared<SpriteCel>(CelOfRgba(rgba, width_, height_, transparentColor));
    }
    row[lower] = done;
  }
  layers_.erase(layers_.begin() + layer);
  for (auto& row : cels_) row.erase(row.begin() + layer);
}

// Calls `change` once for each distinct cel; a mirroring run twice on a linked cel would undo
// itself. The sprite takes its size from the first cel changed, so `change` must bring all of them
// to the same size.
void Sprite::ForEachCelPicture(const std::function<void(Picture&)>& change) {
  std::map<const SpriteCel*, bool> done;
  bool sized = false;
  for (auto& row : cels_) {
    for (CelPtr& cel : row) {
      if (!cel || done[cel.get()]) continue;
      done[cel.get()] = true;
      const std::int32_t w = cel->picture.GetWidth();
      const std::int32_t h = cel->picture.GetHeight();
      change(cel->picture);
      // The alpha list matches the pixels by index, so one made for the old size cannot be kept.
      if (cel->picture.GetWidth() != w || cel->picture.GetHeight() != h) cel->alpha.clear();
      if (!sized) {
        width_ = cel->picture.GetWidth();
        height_ = cel->picture.GetHeight();
        sized = true;
      }
    }
  }
  // With no cel to show the new size, `change` is run on a throwaway picture of the sprite's size
  // and the result is read from that.
  if (!sized) {
    Picture probe;
    probe.SetSize(width_, height_);
    change(probe);
    width_ = probe.GetWidth();
    height_ = probe.GetHeight();
  }
}

// Blends layers firstLayer to lastLayer, both included, onto what `rgba` already holds. It checks
// neither the indices nor the buffer's size: callers check first and pass width x height x 4
// bytes.
void Sprite::ComposeOnto(std::vector<std::uint8_t>& rgba, int frame, int firstLayer, int lastLayer,
                         ColorValue transparentColor, bool hiddenToo) const {
  const auto& row = cels_[static_cast<std::size_t>(frame)];
  for (int l = firstLayer; l <= lastLayer; ++l) {
    const SpriteLayer& layer = layers_[static_cast<std::size_t>(l)];
    const SpriteCel* cel = row[static_cast<std::size_t>(l)].get();
    if (cel == nullptr || (!layer.visible && !hiddenToo)) continue;
    const std::uint8_t opacity = MulUn8(cel->opacity, layer.opacity);
    const std::span<const ColorValue> pixels = cel->picture.Pixels();
    if (opacity == 255 && cel->alpha.empty()) {
      // Opaque pixels replace what is below, whatever it is: the blending
      // gives the source pixel at alpha 255 then.
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        const ColorValue c = pixels[i];
        // Skipping the pixel lets the layers below show through.
        if (c == transparentColor) continue;
        std::uint8_t* out = &rgba[4 * i];
        out[0] = RedOf(c);
        out[1] = GreenOf(c);
        out[2] = BlueOf(c);
        out[3] = 255;
      }
      continue;
    }
    std::uint8_t src[4];
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      CelPixel(*cel, i, pixels[i], transparentColor, src);
      BlendNormal(&rgba[4 * i], src, opacity);
    }
  }
}

std::vector<std::uint8_t> Sprite::ComposeRgba(int frame, ColorValue transparentColor) const {
  CheckFrame(frame);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  ComposeOnto(rgba, frame, 0, LayerCount() - 1, transparentColor, false);
  return rgba;
}

namespace {

Picture PictureOfRgba(const std::vector<std::uint8_t>& rgba, std::int32_t width, std::int32_t height,
                      ColorValue transparentColor) {
  std::vector<ColorValue> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const std::uint8_t* p = &rgba[4 * i];
    // A Picture pixel is either transparent or fully there, so partial alpha is cut at the middle:
    // 127 becomes transparent, 128 keeps its colour as opaque.
    pixels[i] = p[3] < 128 ? transparentColor : RgbToColor(p[0], p[1], p[2]);
  }
  Picture picture;
  picture.SetBrushColor(transparentColor);
  picture.ReplaceResolved(width, height, std::move(pixels));
  return picture;
}

}  // namespace

Picture Sprite::ComposeFrame(int frame, ColorValue transparentColor) const {
  return PictureOfRgba(ComposeRgba(frame, transparentColor), width_, height_, transparentColor);
}

std::vector<std::uint8_t> Sprite::ComposeLayersRgba(int frame, int firstLayer, int lastLayer,
                                                    ColorValue transparentColor) const {
  CheckFrame(frame);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  // An empty range, such as 0 to -1 for what lies below the bottom layer, gives a transparent
  // buffer. The test comes before the layer checks, which would throw for -1.
  if (lastLayer < firstLayer) return rgba;
  CheckLayer(firstLayer);
  CheckLayer(lastLayer);
  ComposeOnto(rgba, frame, firstLayer, lastLayer, transparentColor, false);
  return rgba;
}

std::vector<std::uint8_t> Sprite::ComposeLayerRgba(int frame, int layer, ColorValue transparentColor) const {
  CheckFrame(frame);
  CheckLayer(layer);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
  // The last argument includes the layer even when it is hidden; its opacity and the cel's still
  // apply.
  ComposeOnto(rgba, frame, layer, layer, transparentColor, true);
  return rgba;
}

Picture Sprite::ComposeLayer(int frame, int layer, ColorValue transparentColor) const {
  return PictureOfRgba(ComposeLayerRgba(frame, layer, transparentColor), width_, height_, transparentColor);
}

// Counts a linked cel once: a 16 x 16 cel without alpha shared by three frames adds 1024 bytes,
// not 3072. Pixels and alpha are counted, not the lists around them.
std::size_t Sprite::CelBytes() const {
  std::map<const SpriteCel*, bool> counted;
  std::size_t bytes = 0;
  for (const auto& row : cels_) {
    for (const CelPtr& cel : row) {
      if (!cel || counted[cel.get()]) continue;
      counted[cel.get()] = true;
      bytes += cel->picture.Pixels().size() * sizeof(ColorValue) + cel->alpha.size();
    }
  }
  return bytes;
}

}  // namespace tessaline
