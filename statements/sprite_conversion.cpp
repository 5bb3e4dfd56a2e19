/*
 * Turns the frames of a GIF or ASE sprite into statement text, one frame at a time. A SpriteInput
 * built from the file's bytes is what frame ranges and layer names are checked against; each
 * chosen frame is then composed to RGBA, opened as picture rows and written through a sink the
 * visitor supplies. ParseFrameRange looks at the text alone, so its result must pass ChooseFrames
 * before VisitFrameStatements uses it.
 */
#include "statements/sprite_conversion.h"

#include <string>

#include "core/failure.h"
#include "statements/ase_file.h"
#include "statements/gif_file.h"
#include "statements/icon_writer.h"
#include "statements/image_files.h"
#include "statements/tile_statements.h"

namespace tessaline {

bool LooksLikeSpriteFile(std::span<const std::uint8_t> bytes) {
  return LooksLikeAseFile(bytes) || LooksLikeGifFile(bytes);
}

SpriteInput ReadSpriteInput(std::span<const std::uint8_t> bytes) {
  // Whatever is not recognised as a GIF goes to AseFrames, even when it does not look like an ASE
  // file either.
  if (LooksLikeGifFile(bytes)) {
    GifDocument gif = ReadGifFile(bytes);
    return SpriteInput(std::move(gif.sprite), gif.transparentColor, std::move(gif.notes));
  }
  return SpriteInput(AseFrames(bytes));
}

std::vector<std::uint8_t> SpriteInput::ComposeRgba(int frame, std::optional<int> layer) const {
  // A layer of -1 stands for no layer chosen.
  if (ase_) return ase_->ComposeRgba(frame, layer ? *layer : -1);
  return layer ? sprite_->ComposeLayerRgba(frame, *layer, transparentColor_)
               : sprite_->ComposeRgba(frame, transparentColor_);
}

std::optional<FrameRange> ParseFrameRange(std::string_view text) {
  auto number = [&]() -> std::optional<int> {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    // Six digits at most, leading zeros included, keep the value within 999999, so the sum below
    // cannot overflow an int.
    if (n == 0 || n > 6) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
    text.remove_prefix(n);
    return value;
  };
  const std::optional<int> first = number();
  if (!first) return std::nullopt;
  // "5" gives {5, 5} and "3-7" gives {3, 7}; "3-", "7-3" and "3-7x" give nothing.
  if (text.empty()) return FrameRange{*first, *first};
  if (text[0] != '-') return std::nullopt;
  text.remove_prefix(1);
  const std::optional<int> last = number();
  if (!last || !text.empty() || *last < *first) return std::nullopt;
  return FrameRange{*first, *last};
}

FrameRange ChooseFrames(int count, const std::optional<FrameRange>& range) {
  // With a count of 0 this is {0, -1}, over which the loop in VisitFrameStatements makes no pass.
  if (!range) return {0, count - 1};
  // Comparing the last frame is enough, as a parsed range has 0 <= first <= last: of 8 frames, 3-7
  // passes and 3-8 fails.
  if (range->last < count) return *range;
  const std::string has = count == 1 ? "The sprite has one frame, 0" : "The sprite has frames 0 to " + std::to_string(count - 1);
  const std::string asked = range->first == range->last
                                ? "there is no frame " + std::to_string(range->first)
                                : "frames " + std::to_string(range->first) + " to " + std::to_string(range->last) +
                                      " are not all among them";
  throw Failure(has + "; " + asked);
}

int FindLayer(const SpriteInput& sprite, std::string_view name) {
  // Searched from the highest index down, so of several layers with the same name the highest one
  // wins.
  for (int layer = sprite.LayerCount() - 1; layer >= 0; --layer)
    if (sprite.LayerName(layer) == name) return layer;
  std::string names;
  for (int layer = 0; layer < sprite.LayerCount(); ++layer) {
    names.append(layer == 0 ? "'" : ", '").append(OneLineText(sprite.LayerName(layer))).append("'");
  }
  throw Failure("The sprite has no layer named '" + OneLineText(name) + "'; its layers are " + names);
}

std::unique_ptr<PictureRows> FrameRows(const SpriteInput& input, int frame, std::optional<int> layer) {
  return OpenRgbaRows(input.ComposeRgba(frame, layer), input.Width(), input.Height());
}

std::string FrameCommentLine(std::string_view documentName, int frame, std::string_view lineBreak) {
  return "// " + OneLineText(documentName) + " frame " + std::to_string(frame) + std::string(lineBreak);
}

void VisitFrameStatements(const SpriteInput& input, FrameRange frames, std::optional<int> layer,
                          const FrameStatementOptions& options, const FrameTextVisitor& visit) {
  for (int frame = frames.first; frame <= frames.last; ++frame) {
    std::unique_ptr<PictureRows> rows = FrameRows(input, frame, layer);
    const std::string comment =
        options.commentLines ? FrameCommentLine(options.documentName, frame, options.lineBreak) : std::string();
    if (!options.icon) {
      // The sink callback refers to this pass's locals, so the visitor must run it before
      // returning.
      visit(frame, [&](const StatementSink& out) {
        if (!comment.empty()) out(comment);
        WriteConverterDimgrob(*rows, options.lineBreak, options.name, out);
      });
      continue;
    }
    const EncodedPng png = EncodeIconPng(*rows);
    // The PNG is all that is needed from here on, so the rows are released before the statement is
    // written.
    rows.reset();
    // Checked before the visitor is called, so a failure here leaves no partial text for this
    // frame, though earlier frames have already been visited.
    CheckIconStatementLength(png, options.name, input.Width(), input.Height(), options.longestIcon);
    visit(frame, [&](const StatementSink& out) {
      if (!comment.empty()) out(comment);
      WriteConverterIcon(png, options.name, out);
    });
  }
}

}  // namespace tessaline
