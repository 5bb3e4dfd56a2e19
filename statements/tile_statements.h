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
// into the calculator's editor the same way (the converter chooses its own
// line break). The whole text is handed to a sink a piece at a time: a
// sheet of thousands of tiles is never held as one string.
//
// One writer serves the editor, which has the whole picture, and the
// converter, which reads a file's rows one at a time: both hand it the
// rows of one row of tiles at a time (a band), and it writes that row's
// tiles.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/color.h"
#include "core/picture.h"
#include "core/picture_rows.h"
#include "core/tile_grid.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"

namespace tessaline {

enum class TileStatementKind { kDimgrob, kIcon };

// The text with its line breaks made blanks, to name a document in a
// comment line.
std::string OneLineText(std::string_view text);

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
  // What ends every line, the comment lines' included.
  std::string lineBreak = "\r\n";
  // Without them each tile's text is its statement alone: the converter
  // writes each tile to a file of its own, named after the tile.
  bool commentLines = true;
};

struct TileStatementsWritten {
  std::int64_t written = 0;
  std::int64_t skipped = 0;  // empty tiles left out
};

// Why the tiles of `grid` cannot be written with `options`, in the user's
// words; nothing when they can:
//   "The picture holds no whole tile of 16 x 16 pixels"
//   "There are tiles 0 to 11; tiles 3 to 20 are not all among them"
std::optional<std::string> TileStatementsProblem(const TileGrid& grid, const TileStatementOptions& options);

// Hands the statements of the chosen tiles to `sink`, each line followed by
// options.lineBreak. Throws Failure with TileStatementsProblem's text before
// anything is written, and what the statement writers throw (the ICON's
// encoder) after the tiles already handed out.
TileStatementsWritten WriteTileStatements(const Picture& picture, const TileLayout& layout,
                                          const TileStatementOptions& options,
                                          const std::function<void(std::string_view)>& sink);

// The pixels of one row of tiles: band[i] is the picture's row at the
// tiles' top plus i, the picture's whole width, and there are as many rows
// as a tile is high. Pointers, so that the editor hands out its picture's
// own rows and the converter the rows it has kept, without a copy.
using TileBand = std::span<const ColorValue* const>;

class TileStatementWriter;

// One chosen tile of a band, as TileStatementWriter hands it out: valid
// during that call only.
class TileText {
 public:
  std::int64_t Index() const { return index_; }
  const TileCell& Cell() const { return cell_; }
  // The tile's comment line, when the options ask for them, and its
  // statement, each line followed by options.lineBreak. May be called more
  // than once.
  void WriteTo(const std::function<void(std::string_view)>& sink) const;

 private:
  friend class TileStatementWriter;
  TileText(const TileStatementWriter& writer, TileBand band, std::int32_t left, std::int64_t index,
           TileCell cell)
      : writer_(writer), band_(band), left_(left), index_(index), cell_(cell) {}

  const TileStatementWriter& writer_;
  TileBand band_;
  std::int32_t left_;
  std::int64_t index_;
  TileCell cell_;
};

// Gets each chosen tile, in reading order, to write where the caller
// wants it (one text, or a file for each tile).
using TileVisitor = std::function<void(const TileText& tile)>;

// The statements of a grid's chosen tiles, a row of tiles at a time.
class TileStatementWriter {
 public:
  // Throws Failure with TileStatementsProblem's text.
  TileStatementWriter(const TileGrid& grid, const TileStatementOptions& options);

  // The rows of tiles that hold chosen tiles: [FirstRow(), EndRow()).
  std::int64_t FirstRow() const { return firstRow_; }
  std::int64_t EndRow() const { return endRow_; }
  // The picture's row at the top of the tiles of row `tileRow`.
  std::int32_t BandTop(std::int64_t tileRow) const;

  // Hands the chosen tiles of row `tileRow` to `visit`, in order, leaving
  // out empty ones when the options say so. `band` holds that row's pixels.
  void WriteRow(std::int64_t tileRow, TileBand band, const TileVisitor& visit);

  const TileStatementsWritten& Written() const { return written_; }

 private:
  friend class TileText;
  bool IsEmpty(TileBand band, std::int32_t left) const;
  void WriteTile(const TileText& tile, const std::function<void(std::string_view)>& sink) const;

  TileGrid grid_;
  TileStatementOptions options_;
  TileRange range_;
  std::int64_t firstRow_ = 0;
  std::int64_t endRow_ = 0;
  // Made once for every tile: "// NAME tile ", and the tiles' size.
  std::string commentHead_;
  std::string widthText_;
  std::string heightText_;
  mutable std::string line_;  // the comment line being written
  TileStatementsWritten written_;
};

// The same from a picture's rows, read once from the top: the writer keeps
// the rows of one row of tiles (a tile's height of the picture's width) and
// writes its tiles before it reads on, so a sheet of any height costs one
// band's memory. Pixels equal to rows.TransparentColor() are the
// transparent ones (options.transparentColor is not looked at). Throws as
// WriteTileStatements does; what reading the rows throws passes on.
TileStatementsWritten WriteTileStatements(const PictureRows& rows, const TileLayout& layout,
                                          const TileStatementOptions& options, const TileVisitor& visit);

}  // namespace tessaline
