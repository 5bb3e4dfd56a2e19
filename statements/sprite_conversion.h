#pragma once
// Sprite files in the converter and the browser page: which inputs are
// sprites of frames and layers, the frames and the layer asked for, and
// each frame's rows, so that both write a frame's statement exactly as
// they write the statement of that frame saved as an RGBA PNG.
//
// A frame's statement follows a comment line that names the document and
// the frame, numbered from 0 as tiles are:
//
//   // walk.aseprite frame 3
//   DIMGROB_P(G?, 16, 16, {#...

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/picture_rows.h"
#include "core/sprite.h"
#include "statements/ase_file.h"
#include "statements/conversion.h"

namespace tessaline {

// Whether the bytes begin as a sprite file the converter reads: the
// layered sprite file (.aseprite, .ase) or a GIF (its frames, one layer).
bool LooksLikeSpriteFile(std::span<const std::uint8_t> bytes);

// A sprite file as the converter reads it: a layered file's frames are
// composed one at a time straight from its bytes, which must outlive the
// input (AseFrames); a GIF's are read whole.
class SpriteInput {
 public:
  explicit SpriteInput(AseFrames frames) : ase_(std::move(frames)) {}
  SpriteInput(Sprite sprite, ColorValue transparentColor, std::vector<std::string> notes)
      : sprite_(std::move(sprite)), transparentColor_(transparentColor), notes_(std::move(notes)) {}

  int FrameCount() const { return ase_ ? ase_->FrameCount() : sprite_->FrameCount(); }
  std::int32_t Width() const { return ase_ ? ase_->Width() : sprite_->Width(); }
  std::int32_t Height() const { return ase_ ? ase_->Height() : sprite_->Height(); }
  int LayerCount() const { return ase_ ? ase_->LayerCount() : sprite_->LayerCount(); }
  const std::string& LayerName(int layer) const { return ase_ ? ase_->LayerName(layer) : sprite_->Layer(layer).name; }
  // What the frames show otherwise than the file means, a line each.
  const std::vector<std::string>& Notes() const { return ase_ ? ase_->Notes() : notes_; }
  // Frame `frame`'s shown layers composed, or `layer` alone (shown or
  // not): RGBA, four bytes a pixel.
  std::vector<std::uint8_t> ComposeRgba(int frame, std::optional<int> layer) const;

 private:
  std::optional<AseFrames> ase_;
  std::optional<Sprite> sprite_;
  ColorValue transparentColor_ = TransparentMarker;
  std::vector<std::string> notes_;
};

// Throws Failure with the reader's message. `bytes` must outlive the
// input.
SpriteInput ReadSpriteInput(std::span<const std::uint8_t> bytes);

// Frames first to last, both included, counted from 0.
struct FrameRange {
  int first = 0;
  int last = 0;
  friend bool operator==(const FrameRange&, const FrameRange&) = default;
};

// "A-B" or "A" (up to six digits each, A not after B); nothing for any
// other text.
std::optional<FrameRange> ParseFrameRange(std::string_view text);

// The frames `range` asks for, every frame when none. Throws Failure when
// the sprite lacks some: "The sprite has frames 0 to 3; frames 2 to 7 are
// not all among them".
FrameRange ChooseFrames(int frameCount, const std::optional<FrameRange>& range);

// The layer named `name` (the topmost of that name). Throws Failure: "The
// sprite has no layer named 'Shade'; its layers are 'Background',
// 'Outline'".
int FindLayer(const SpriteInput& sprite, std::string_view name);

// The rows of `frame`'s picture: its visible layers composed, or `layer`
// alone (hidden or not), as an RGBA PNG of that picture would give them.
std::unique_ptr<PictureRows> FrameRows(const SpriteInput& input, int frame, std::optional<int> layer);

// "// NAME frame N" and `lineBreak`. Line breaks in the name become blanks,
// so that the comment stays one line.
std::string FrameCommentLine(std::string_view documentName, int frame, std::string_view lineBreak);

struct FrameStatementOptions {
  bool icon = false;  // ICON statements, else DIMGROB_P
  // The graphic variable (DIMGROB_P) or the ICON's name.
  std::string name;
  // What ends a DIMGROB_P's lines and the comment lines; an ICON ends in
  // ";" and a line feed, as the converter writes it.
  std::string lineBreak = "\n";
  // NAME in the comment lines; without comment lines each frame's text is
  // its statement alone (a file of its own names the frame).
  std::string documentName;
  bool commentLines = true;
  // An ICON statement longer than this fails before any of it is made
  // (CheckIconStatementLength).
  std::size_t longestIcon = static_cast<std::size_t>(-1);
};

// Gets each chosen frame's number and a function that hands its text to a
// sink a piece at a time, valid during the call.
using FrameTextVisitor = std::function<void(int frame, const std::function<void(const StatementSink&)>& text)>;

// The statements of frames `frames` of the sprite, in order, each of the
// frame's picture (its shown layers composed, or `layer` alone) exactly as
// the converter writes the statement of that picture as an RGBA PNG: a
// frame at a time is composed, and an ICON's PNG made before its text is
// handed out.
void VisitFrameStatements(const SpriteInput& input, FrameRange frames, std::optional<int> layer,
                          const FrameStatementOptions& options, const FrameTextVisitor& visit);

}  // namespace tessaline
