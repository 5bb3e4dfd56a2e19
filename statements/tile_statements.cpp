#include "statements/tile_statements.h"

#include <algorithm>
#include <vector>

#include "core/failure.h"
#include "core/uninitialized.h"

namespace tessaline {
namespace {

// A tile is at most 256 x 256 pixels: its DIMGROB_P statement is a few
// hundred kilobytes, so pieces far smaller than the writer's default keep
// the writer's buffer small for each of many tiles.
constexpr std::size_t kTilePiece = 64 * 1024;

// One tile's pixels, read from its band: the statement writers take them
// as the rows of a picture of its own, so a tile is never copied out.
class BandTileRows final : public PictureRows {
 public:
  BandTileRows(TileBand band, std::int32_t left, std::int32_t width, ColorValue transparentColor)
      : PictureRows(width, static_cast<std::int32_t>(band.size()), transparentColor), band_(band), left_(left) {}

  void ForEachRow(const RowVisitor& visit) const override {
    for (const ColorValue* row : band_)
      if (!visit(row + left_)) return;
  }

 private:
  TileBand band_;
  std::int32_t left_;
};

}  // namespace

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

void TileText::WriteTo(const std::function<void(std::string_view)>& sink) const { writer_.WriteTile(*this, sink); }

TileStatementWriter::TileStatementWriter(const TileGrid& grid, const TileStatementOptions& options)
    : grid_(grid), options_(options) {
  if (const auto problem = TileStatementsProblem(grid, options)) throw Failure(*problem);
  range_ = options.range.value_or(TileRange{0, grid.Count() - 1});
  firstRow_ = grid.CellOf(range_.first)->row;
  endRow_ = grid.CellOf(range_.last)->row + 1;
  commentHead_ = "// " + OneLineText(options.documentName) + " tile ";
  widthText_ = std::to_string(grid.Layout().width);
  heightText_ = std::to_string(grid.Layout().height);
}

std::int32_t TileStatementWriter::BandTop(std::int64_t tileRow) const {
  const TileLayout& layout = grid_.Layout();
  return static_cast<std::int32_t>(layout.offsetY + tileRow * (layout.height + layout.gap));
}

bool TileStatementWriter::IsEmpty(TileBand band, std::int32_t left) const {
  const ColorValue transparent = options_.transparentColor;
  const std::int32_t width = grid_.Layout().width;
  for (const ColorValue* row : band) {
    if (!std::all_of(row + left, row + left + width, [&](ColorValue c) { return c == transparent; })) return false;
  }
  return true;
}

void TileStatementWriter::WriteRow(std::int64_t tileRow, TileBand band, const TileVisitor& visit) {
  const TileLayout& layout = grid_.Layout();
  const std::int64_t columns = grid_.Columns();
  // The chosen tiles of this row: [range_.first, range_.last] cut to it.
  const std::int64_t rowStart = tileRow * columns;
  const std::int64_t first = std::max(range_.first, rowStart);
  const std::int64_t last = std::min(range_.last, rowStart + columns - 1);
  for (std::int64_t index = first; index <= last; ++index) {
    const std::int64_t column = index - rowStart;
    const auto left = static_cast<std::int32_t>(layout.offsetX + column * (layout.width + layout.gap));
    if (options_.skipEmpty && IsEmpty(band, left)) {
      ++written_.skipped;
      continue;
    }
    visit(TileText(*this, band, left, index, TileCell{tileRow, column}));
    ++written_.written;
  }
}

void TileStatementWriter::WriteTile(const TileText& tile, const std::function<void(std::string_view)>& sink) const {
  const std::string_view lineBreak = options_.lineBreak;
  if (options_.commentLines) {
    line_.assign(commentHead_)
        .append(std::to_string(tile.index_))
        .append(" (row ")
        .append(std::to_string(tile.cell_.row))
        .append(", column ")
        .append(std::to_string(tile.cell_.column))
        .append(")")
        .append(lineBreak);
    sink(line_);
  }
  // The tile as a picture of its own, so that its statement is exactly
  // the one the editor would write for it.
  const BandTileRows rows(tile.band_, tile.left_, grid_.Layout().width, options_.transparentColor);
  if (options_.kind == TileStatementKind::kDimgrob) {
    WriteDimgrobStatementTo(widthText_, heightText_, rows, lineBreak, sink, kTilePiece, options_.graphic);
  } else {
    sink(WriteIconStatement(rows, options_.iconName).append(lineBreak));
  }
}

TileStatementsWritten WriteTileStatements(const Picture& picture, const TileLayout& layout,
                                          const TileStatementOptions& options,
                                          const std::function<void(std::string_view)>& sink) {
  TileStatementWriter writer(TileGrid(layout, picture.GetWidth(), picture.GetHeight()), options);
  // The picture is whole: a band is pointers to its own rows.
  std::vector<const ColorValue*> band(static_cast<std::size_t>(layout.height));
  const TileVisitor visit = [&](const TileText& tile) { tile.WriteTo(sink); };
  for (std::int64_t row = writer.FirstRow(); row < writer.EndRow(); ++row) {
    const std::int32_t top = writer.BandTop(row);
    for (std::size_t i = 0; i < band.size(); ++i) band[i] = picture.Row(top + static_cast<std::int32_t>(i));
    writer.WriteRow(row, band, visit);
  }
  return writer.Written();
}

TileStatementsWritten WriteTileStatements(const PictureRows& rows, const TileLayout& layout,
                                          const TileStatementOptions& options, const TileVisitor& visit) {
  TileStatementOptions own = options;
  own.transparentColor = rows.TransparentColor();
  TileStatementWriter writer(TileGrid(layout, rows.Width(), rows.Height()), own);
  // One band of rows, kept as they arrive, and pointers to them.
  const auto width = static_cast<std::size_t>(rows.Width());
  const auto height = static_cast<std::size_t>(layout.height);
  const auto pixels = MakeUninitializedArray<ColorValue>(width * height);
  std::vector<const ColorValue*> band(height);
  for (std::size_t i = 0; i < height; ++i) band[i] = pixels.get() + i * width;

  std::int64_t tileRow = writer.FirstRow();
  std::int32_t y = 0;
  rows.ForEachRow([&](const ColorValue* row) {
    const std::int32_t top = writer.BandTop(tileRow);
    if (y >= top) {
      const auto at = static_cast<std::size_t>(y - top);
      std::copy(row, row + width, pixels.get() + at * width);
      if (at + 1 == height) {
        writer.WriteRow(tileRow, band, visit);
        ++tileRow;
      }
    }
    ++y;
    return tileRow < writer.EndRow();  // no need to read the rows below the last tile
  });
  return writer.Written();
}

std::string OneLineText(std::string_view text) {
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

}  // namespace tessaline
