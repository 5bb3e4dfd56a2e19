#pragma once
// The statements of a sprite sheet's tiles, one after another: each tile's
// DIMGROB_P or ICON statement, exactly as the statement of that tile cut
// out as a picture of its own, after a comment line that says where it came
// from:
//
//   // hero tile 3 (row 0, column 3)
//   DIMGROB_P(G?, 16, 16, {#...
//
// Lines end in CR LF, as the clipboard's statements do, so the text pastes
// into the calculator's editor the same way. The whole text is handed to a
// sink a piece at a time: a sheet of thousands of tiles is never held as
// one string.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/color.h"
#include "core/picture.h"
#include "core/tile_grid.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"

namespace tessaline {

enum class TileStatementKind { kDimgrob, kIcon };

// Tiles first to last, both included, counted from 0 in reading order.
struct TileRange {
  std::int64_t first = 0;
  std::int64_t last = 0;
  friend bool operator==(const TileRange&, const TileRange&) = default;
};

struct TileStatementOptions {
  TileStatementKind kind = TileStatementKind::kDimgrob;
  // NAME in the comment lines: the document's name. Line breaks in it
  // become blanks, so that the comment stays one line.
  std::string documentName = "Untitled";
  // Pixels of this colour are written transparent, as by the editor's own
  // statements (the transparent swatch's colour).
  ColorValue transparentColor = TransparentMarker;
  std::string graphic = std::string(kAnyGraphic);
  std::string iconName = std::string(kIconName);
  // Every tile when none.
  std::optional<TileRange> range;
  // Leave out tiles whose pixels are all of the transparent colour: the
  // empty frames at the end of a sheet.
  bool skipEmpty = true;
};

struct TileStatementsWritten {
  std::int64_t written = 0;
  std::int64_t skipped = 0;  // empty tiles left out
};

// "// NAME tile N (row R, column C)", without a line break.
std::string TileCommentLine(std::string_view documentName, std::int64_t index, const TileCell& cell);

// True when every pixel of `rect` (which must lie in the picture) equals
// `transparentColor`.
bool IsEmptyTile(const Picture& picture, const PixelRect& rect, ColorValue transparentColor);

// Why the tiles of `grid` cannot be written with `options`, in the user's
// words; nothing when they can:
//   "The picture holds no whole tile of 16 x 16 pixels"
//   "There are tiles 0 to 11; tiles 3 to 20 are not all among them"
std::optional<std::string> TileStatementsProblem(const TileGrid& grid, const TileStatementOptions& options);

// Hands the statements of the chosen tiles to `sink`, each line followed by
// CR LF. Throws Failure with TileStatementsProblem's text before anything is
// written, and what the statement writers throw (the ICON's encoder) after
// the tiles already handed out.
TileStatementsWritten WriteTileStatements(const Picture& picture, const TileLayout& layout,
                                          const TileStatementOptions& options,
                                          const std::function<void(std::string_view)>& sink);

}  // namespace tessaline
