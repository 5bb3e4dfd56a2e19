#include "statements/tile_statements.h"

#include <algorithm>

#include "core/failure.h"
#include "core/selection.h"

namespace tessaline {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// A tile is at most 256 x 256 pixels: its DIMGROB_P statement is a few
// hundred kilobytes, so pieces far smaller than the writer's default keep
// the writer's buffer small for each of many tiles.
constexpr std::size_t kTilePiece = 64 * 1024;

std::string OneLine(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

}  // namespace

std::string TileCommentLine(std::string_view documentName, std::int64_t index, const TileCell& cell) {
  return "// " + OneLine(documentName) + " tile " + std::to_string(index) + " (row " + std::to_string(cell.row) +
         ", column " + std::to_string(cell.column) + ")";
}

bool IsEmptyTile(const Picture& picture, const PixelRect& rect, ColorValue transparentColor) {
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    const ColorValue* row = picture.Row(y);
    if (!std::all_of(row + rect.left, row + rect.right, [&](ColorValue c) { return c == transparentColor; }))
      return false;
  }
  return true;
}

std::optional<std::string> TileStatementsProblem(const TileGrid& grid, const TileStatementOptions& options) {
  const TileLayout& layout = grid.Layout();
  if (grid.Count() == 0)
    return "The picture holds no whole tile of " + std::to_string(layout.width) + " x " +
           std::to_string(layout.height) + " pixels";
  if (options.range) {
    const TileRange& r = *options.range;
    if (r.first < 0 || r.last < r.first || r.last >= grid.Count())
      return "There are tiles 0 to " + std::to_string(grid.Count() - 1) + "; tiles " + std::to_string(r.first) +
             " to " + std::to_string(r.last) + " are not all among them";
  }
  return std::nullopt;
}

TileStatementsWritten WriteTileStatements(const Picture& picture, const TileLayout& layout,
                                          const TileStatementOptions& options,
                                          const std::function<void(std::string_view)>& sink) {
  const TileGrid grid(layout, picture.GetWidth(), picture.GetHeight());
  if (const auto problem = TileStatementsProblem(grid, options)) throw Failure(*problem);
  const TileRange range = options.range.value_or(TileRange{0, grid.Count() - 1});

  TileStatementsWritten result;
  for (std::int64_t index = range.first; index <= range.last; ++index) {
    const PixelRect rect = *grid.Rect(index);
    if (options.skipEmpty && IsEmptyTile(picture, rect, options.transparentColor)) {
      ++result.skipped;
      continue;
    }
    // The tile as a picture of its own, so that its statement is exactly
    // the one the editor would write for it.
    const Picture tile = CopyArea(picture, rect);
    sink(TileCommentLine(options.documentName, index, *grid.CellOf(index)) + std::string(kCrLf));
    if (options.kind == TileStatementKind::kDimgrob) {
      WriteDimgrobStatementTo(std::to_string(tile.GetWidth()), std::to_string(tile.GetHeight()), tile,
                              options.transparentColor, kCrLf, sink, kTilePiece, options.graphic);
    } else {
      sink(WriteIconStatement(tile, options.transparentColor, options.iconName) + std::string(kCrLf));
    }
    ++result.written;
  }
  return result;
}

}  // namespace tessaline
