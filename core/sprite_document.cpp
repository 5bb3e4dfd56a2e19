/*
 * Keeps a sprite and the place of its current cel in step, and moves pictures between that cel and
 * whoever edits them. Each timeline command changes the sprite first and the current place only
 * after that call returns, so a command that throws leaves the place as it was. Composition reads
 * the cels as last stored, so an edited picture has to go through Store before it shows there. The
 * two free functions at the end turn a document into a sheet of tiles and a sheet into a document.
 */
#include "core/sprite_document.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/failure.h"
#include "core/selection.h"

namespace tessaline {

SpriteDocument::SpriteDocument(Picture picture, ColorValue transparentColor)
    : sprite_(std::move(picture)), transparentColor_(transparentColor) {}

SpriteDocument::SpriteDocument(Sprite sprite, ColorValue transparentColor)
    : sprite_(std::move(sprite)), transparentColor_(transparentColor) {}

Picture SpriteDocument::CurrentPicture() const {
  if (const SpriteCel* cel = sprite_.Cel(current_.frame, current_.layer)) return cel->picture;
  Picture picture;
  // The brush colour goes in before the size because the pixels that SetSize adds take it; an
  // empty cel is thus handed out wholly transparent.
  picture.SetBrushColor(transparentColor_);
  picture.SetSize(sprite_.Width(), sprite_.Height());
  return picture;
}

namespace {

// The picture's pixels alone, shared: not its listener or its recorder,
// which belong to the picture being edited.
Picture PixelsOf(const Picture& picture, ColorValue transparentColor) {
  Picture pixels;
  pixels.SetBrushColor(transparentColor);
  pixels.ReplaceShared(picture.GetWidth(), picture.GetHeight(), picture.SharedPixels());
  return pixels;
}

}  // namespace

void SpriteDocument::Store(const Picture& edited) {
  // The alpha loop below indexes the old picture, the new one and the alpha list with one index,
  // so it relies on the sizes being equal.
  if (edited.GetWidth() != sprite_.Width() || edited.GetHeight() != sprite_.Height()) {
    throw Failure("The picture is not the sprite's size");
  }
  const Picture picture = PixelsOf(edited, transparentColor_);
  SpriteCel* cel = sprite_.MutableCel(current_.frame, current_.layer);
  const std::span<const ColorValue> pixels = picture.Pixels();
  if (cel == nullptr) {
    // Only a cel that is already empty stays so; an existing cel painted back to nothing remains a
    // cel, with its links and opacity.
    if (std::all_of(pixels.begin(), pixels.end(), [&](ColorValue c) { return c == transparentColor_; })) return;
    sprite_.SetCel(current_.frame, current_.layer, picture);
    return;
  }
  // This has to run before the cel's picture is replaced, as it compares old colours with new.
  // With a stored alpha of 90, a pixel whose colour is unchanged keeps 90, one given another
  // colour gets 255, and one turned to the transparent colour gets 0. An empty list already means
  // just that for every pixel, so it needs no update.
  if (!cel->alpha.empty()) {
    // A pixel painted over shows fully, one cleared not at all.
    const std::span<const ColorValue> before = cel->picture.Pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (pixels[i] != before[i]) cel->alpha[i] = pixels[i] == transparentColor_ ? 0 : 255;
    }
  }
  cel->picture = picture;
}

void SpriteDocument::SetCurrent(CelPlace place) {
  if (place.frame < 0 || place.frame >= sprite_.FrameCount() || place.layer < 0 || place.layer >= sprite_.LayerCount()) {
    throw std::out_of_range("no such cel");
  }
  current_ = place;
}

int SpriteDocument::NextFrame() const { return (current_.frame + 1) % sprite_.FrameCount(); }

int SpriteDocument::PreviousFrame() const {
  // The frame count is added before 1 is taken off because % keeps the sign in C++: from frame 0
  // of 4, (0 + 4 - 1) % 4 gives 3, where -1 % 4 would give -1.
  return (current_.frame + sprite_.FrameCount() - 1) % sprite_.FrameCount();
}

std::optional<std::string> SpriteDocument::PaintRefusal() const {
  const SpriteLayer& layer = sprite_.Layer(current_.layer);
  // A layer both hidden and locked is reported as hidden. Store does not ask this itself; callers
  // do so before painting.
  if (!layer.visible) return "The layer is hidden";
  if (layer.locked) return "The layer is locked";
  return std::nullopt;
}

void SpriteDocument::NewFrame() {
  sprite_.InsertFrame(current_.frame + 1, current_.frame);
  ++current_.frame;
}

void SpriteDocument::NewLayer() {
  sprite_.InsertLayer(current_.layer + 1, {});
  ++current_.layer;
}

void SpriteDocument::RemoveFrame() {
  sprite_.RemoveFrame(current_.frame);
  // After the removal the same index names the frame that followed. Only the last needs the clamp:
  // removing frame 3 of 4 leaves three, and min(3, 2) makes frame 2 current.
  current_.frame = std::min(current_.frame, sprite_.FrameCount() - 1);
}

void SpriteDocument::RemoveLayer() {
  sprite_.RemoveLayer(current_.layer);
  current_.layer = std::min(current_.layer, sprite_.LayerCount() - 1);
}

void SpriteDocument::DuplicateLayer() {
  sprite_.DuplicateLayer(current_.layer);
  ++current_.layer;
}

void SpriteDocument::MergeDown() {
  sprite_.MergeDown(current_.layer, transparentColor_);
  // The sprite refuses to merge the bottom layer by throwing, so this never reaches -1.
  --current_.layer;
}

namespace {

// Where the item at `place` is after the one at `from` moved to `to`.
int AfterMove(int place, int from, int to) {
  if (place == from) return to;
  // `to` counts places after the item was taken out. Moving 0 to 2 shifts the item at 1 down to 0;
  // moving 3 to 1 shifts the item at 1 up to 2. Items outside the span between the two places stay
  // put.
  if (from < place && to >= place) return place - 1;
  if (from > place && to <= place) return place + 1;
  return place;
}

}  // namespace

void SpriteDocument::MoveFrame(int from, int to) {
  sprite_.MoveFrame(from, to);
  current_.frame = AfterMove(current_.frame, from, to);
}

void SpriteDocument::MoveLayer(int from, int to) {
  sprite_.MoveLayer(from, to);
  current_.layer = AfterMove(current_.layer, from, to);
}

void SpriteDocument::SetFrameDuration(int frame, std::int32_t durationMs) {
  // Zero and negative durations become 1 ms. A frame the sprite lacks throws std::out_of_range
  // from the sprite's checked access.
  sprite_.Frame(frame).durationMs = std::clamp(durationMs, 1, 65535);
}

void SpriteDocument::SetLayerName(int layer, const std::string& name) { sprite_.Layer(layer).name = name; }
void SpriteDocument::SetLayerVisible(int layer, bool visible) { sprite_.Layer(layer).visible = visible; }
void SpriteDocument::SetLayerLocked(int layer, bool locked) { sprite_.Layer(layer).locked = locked; }

LayerSandwich SpriteDocument::Sandwich() const {
  LayerSandwich sandwich;
  const int frame = current_.frame;
  const int layer = current_.layer;
  if (layer > 0) sandwich.below = sprite_.ComposeLayersRgba(frame, 0, layer - 1, transparentColor_);
  if (layer + 1 < sprite_.LayerCount()) {
    sandwich.above = sprite_.ComposeLayersRgba(frame, layer + 1, sprite_.LayerCount() - 1, transparentColor_);
  }
  const SpriteLayer& current = sprite_.Layer(layer);
  const SpriteCel* cel = sprite_.Cel(frame, layer);
  // An empty cel counts as 255, a new cel's default, so the first strokes show at the layer's own
  // opacity. With 128 for both layer and cel the result is 64.
  sandwich.opacity = current.visible ? MulUn8(current.opacity, cel != nullptr ? cel->opacity : 255) : 0;
  if (cel != nullptr) sandwich.alpha = cel->alpha;
  // Nothing below or above at all: no list to blend with.
  const auto empty = [](const std::vector<std::uint8_t>& rgba) {
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. A list that
    // was never filled passes as empty too.
    for (std::size_t i = 3; i < rgba.size(); i += 4)
      if (rgba[i] != 0) return false;
    return true;
  };
  if (empty(sandwich.below)) sandwich.below.clear();
  if (empty(sandwich.above)) sandwich.above.clear();
  return sandwich;
}

Picture SpriteDocument::FramePicture(int frame) const { return sprite_.ComposeFrame(frame, transparentColor_); }

Picture FramesSheet(const SpriteDocument& document, int columns) {
  const Sprite& sprite = document.GetSprite();
  columns = std::clamp(columns, 1, sprite.FrameCount());
  // Rounds up so that a partly filled last row counts: 7 frames in 3 columns give (7 + 2) / 3 = 3
  // rows.
  const int rows = (sprite.FrameCount() + columns - 1) / columns;
  const std::int64_t width = std::int64_t{sprite.Width()} * columns;
  const std::int64_t height = std::int64_t{sprite.Height()} * rows;
  // The size is worked out in 64 bits and checked before the allocation, so an oversized sheet
  // fails here and the later narrowing to 32 bits loses nothing.
  Picture::CheckSize(width, height);
  std::vector<ColorValue> pixels(static_cast<std::size_t>(width * height), document.TransparentColor());
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    const Picture frame = document.FramePicture(f);
    // With 16 x 16 frames in 3 columns, frame 4 lands in column 1 of row 1: left 16, top 16, its
    // first pixel at 16 * 48 + 16 = 784.
    const std::size_t left = static_cast<std::size_t>(f % columns) * static_cast<std::size_t>(sprite.Width());
    const std::size_t top = static_cast<std::size_t>(f / columns) * static_cast<std::size_t>(sprite.Height());
    for (std::int32_t y = 0; y < sprite.Height(); ++y) {
      const ColorValue* row = frame.Row(y);
      std::copy(row, row + sprite.Width(),
                pixels.begin() + static_cast<std::ptrdiff_t>((top + static_cast<std::size_t>(y)) * static_cast<std::size_t>(width) + left));
    }
  }
  Picture sheet;
  sheet.SetBrushColor(document.TransparentColor());
  sheet.ReplaceResolved(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), std::move(pixels));
  return sheet;
}

SpriteDocument SheetFrames(const Picture& sheet, const TileLayout& layout, ColorValue transparentColor,
                           std::int32_t durationMs) {
  const TileGrid grid(layout, sheet.GetWidth(), sheet.GetHeight());
  if (grid.Count() == 0) {
    throw Failure("The picture holds no whole tile of " + std::to_string(layout.width) + " x " +
                  std::to_string(layout.height) + " pixels");
  }
  // This limit also keeps the casts of tile indexes to int below within range.
  if (grid.Count() > kMaxSheetFrames) {
    throw Failure("The sheet has " + std::to_string(grid.Count()) + " tiles; a sprite has at most " +
                  std::to_string(kMaxSheetFrames) + " frames");
  }
  Sprite sprite(layout.width, layout.height);
  // The sprite starts with one frame, so the loop adds one fewer than there are tiles. The frames
  // come in empty, since no frame to copy is named.
  for (std::int64_t i = 1; i < grid.Count(); ++i) sprite.InsertFrame(static_cast<int>(i));
  for (std::int64_t i = 0; i < grid.Count(); ++i) {
    const int frame = static_cast<int>(i);
    sprite.Frame(frame).durationMs = durationMs;
    Picture tile = CopyArea(sheet, *grid.Rect(i));
    // This span views the tile's own pixels, so the tile is moved into the sprite only after the
    // scan.
    const std::span<const ColorValue> pixels = tile.Pixels();
    // An empty tile is an empty cel.
    if (std::any_of(pixels.begin(), pixels.end(), [&](ColorValue c) { return c != transparentColor; })) {
      sprite.SetCel(frame, 0, std::move(tile));
    }
  }
  return SpriteDocument(std::move(sprite), transparentColor);
}

}  // namespace tessaline
