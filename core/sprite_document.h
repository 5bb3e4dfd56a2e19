#pragma once
// The sprite the editor edits, one cel at a time.
//
// The window edits one picture: the current cel's, where the frame and the
// layer chosen in the timeline meet. The document keeps the sprite and
// which cel is current. The window takes the current cel's picture
// (CurrentPicture), edits it in place, and hands it back (Store) before
// anything else reads the sprite: a frame change, a timeline command, a
// save, a statement of the frame. Picture copies share their grid until
// one side writes, so taking and storing a picture costs no copy.
//
// The view shows the current frame composed, with the current cel as it is
// being edited: the layers below the current one and those above it are
// composed once per cel change (Sandwich), and the view blends the edited
// picture between them where it draws, so painting on one layer of eight
// costs about what it costs on a sprite of one layer.
//
// With one frame and one layer the document is the picture and nothing
// more: every statement and file of it is the picture's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/color.h"
#include "core/picture.h"
#include "core/sprite.h"
#include "core/tile_grid.h"

namespace tessaline {

struct CelPlace {
  int frame = 0;
  int layer = 0;
  friend bool operator==(const CelPlace&, const CelPlace&) = default;
};

// The shown layers below and above the current one, composed (RGBA, four
// bytes a pixel, row by row), and how the current layer goes between them.
// An empty list stands for a layer of nothing at all.
struct LayerSandwich {
  std::vector<std::uint8_t> below;
  std::vector<std::uint8_t> above;
  // The current layer's opacity times its cel's; 0 when it is hidden.
  std::uint8_t opacity = 255;
  // Alpha of the current cel's pixels other than 0 and 255 (SpriteCel).
  std::vector<std::uint8_t> alpha;
};

class SpriteDocument {
 public:
  // A sprite of one frame and one layer whose cel is `picture`.
  SpriteDocument(Picture picture, ColorValue transparentColor);
  SpriteDocument(Sprite sprite, ColorValue transparentColor);

  const Sprite& GetSprite() const { return sprite_; }
  CelPlace Current() const { return current_; }
  ColorValue TransparentColor() const { return transparentColor_; }
  // One frame and one layer: the document is its picture.
  bool IsSinglePicture() const { return sprite_.FrameCount() == 1 && sprite_.LayerCount() == 1; }

  // The current cel's picture, to be edited: a picture of the sprite's
  // size in the transparent colour for an empty cel.
  Picture CurrentPicture() const;
  // The edited picture back into the current cel (and so into every frame
  // it is linked into). An empty cel stays empty while the picture shows
  // nothing; pixels that changed lose what alpha they had between 0 and
  // 255. The picture must have the sprite's size (Failure otherwise). The
  // cel shares the picture's grid, not its listener or recorder.
  void Store(const Picture& edited);
  // Another cel becomes current; std::out_of_range for a place the sprite
  // lacks. Store the edited picture first.
  void SetCurrent(CelPlace place);
  // The frame after and before the current one, the first after the last
  // and the last before the first.
  int NextFrame() const;
  int PreviousFrame() const;

  // Why the current cel takes no paint: "The layer is hidden", "The layer
  // is locked"; nothing when it takes it.
  std::optional<std::string> PaintRefusal() const;

  // --- The timeline's commands. Each changes the sprite, and the current
  // cel as the timeline then shows it. Store the edited picture first.
  // A copy of the current frame after it (its cels copied, not linked),
  // which becomes current.
  void NewFrame();
  // An empty layer above the current one, which becomes current.
  void NewLayer();
  // The current frame goes (not the last one: Failure); the one after it,
  // or before it for the last, becomes current.
  void RemoveFrame();
  void RemoveLayer();
  // A copy of the current layer above it, which becomes current.
  void DuplicateLayer();
  // The current layer composed onto the one below, which becomes current;
  // not the bottom layer (Failure).
  void MergeDown();
  // A frame or a layer moved, the current one following it when it is the
  // one moved, or keeping its own frame or layer otherwise.
  void MoveFrame(int from, int to);
  void MoveLayer(int from, int to);
  void SetFrameDuration(int frame, std::int32_t durationMs);
  void SetLayerName(int layer, const std::string& name);
  void SetLayerVisible(int layer, bool visible);
  void SetLayerLocked(int layer, bool locked);

  // --- Composition.
  // What goes below and above the current cel in the view.
  LayerSandwich Sandwich() const;
  // The frame's picture, its shown layers composed; the current cel as
  // last stored.
  Picture FramePicture(int frame) const;

  // Every cel's picture and the sprite's size changed by `change` (a flip,
  // a turn, a new canvas size), each cel once. Store first; take the
  // current picture again after.
  void ChangeEveryCel(const std::function<void(Picture&)>& change) { sprite_.ForEachCelPicture(change); }

 private:
  Sprite sprite_;
  ColorValue transparentColor_;
  CelPlace current_;
};

// The frames' pictures laid out as tiles of the sprite's size, left to
// right and top to bottom, `columns` to a row (at least 1), without gaps;
// what no frame fills takes the transparent colour. Fails as a picture of
// that size would (beyond 8192 pixels a side).
Picture FramesSheet(const SpriteDocument& document, int columns);

// The most frames a sprite made from a sheet has: as many as its file can
// keep.
inline constexpr std::int64_t kMaxSheetFrames = 65535;

// A sprite of one layer whose frames are the sheet's whole tiles, in
// reading order, each `durationMs` long. Fails (Failure) for a sheet
// without a whole tile, or with more than kMaxSheetFrames.
SpriteDocument SheetFrames(const Picture& sheet, const TileLayout& layout, ColorValue transparentColor,
                           std::int32_t durationMs = SpriteFrame::kDefaultDurationMs);

}  // namespace tessaline
