#include "core/tile_grid.h"

#include <algorithm>

namespace tessaline {
namespace {

struct AxisTiles {
  std::int64_t count = 0;
  bool partial = false;
};

// The whole tiles along one side of `length` pixels, tiles of `side` pixels
// starting at `offset`, `gap` pixels apart; and whether one more starts
// inside the picture without fitting. All in 64 bits: every operand is a
// 32-bit value, so no sum or product here can overflow.
AxisTiles TilesAlong(std::int64_t length, std::int64_t offset, std::int64_t side, std::int64_t gap) {
  AxisTiles tiles;
  if (length <= 0) return tiles;
  const std::int64_t pitch = side + gap;
  if (offset + side <= length) tiles.count = (length - offset - side) / pitch + 1;
  // The next tile's first pixel, whether it fits or not.
  tiles.partial = offset + tiles.count * pitch < length;
  return tiles;
}

// The tile along one side that holds coordinate `at`, if a whole one does.
std::optional<std::int64_t> TileAlong(std::int64_t at, std::int64_t offset, std::int64_t side, std::int64_t gap,
                                      std::int64_t count) {
  if (at < offset) return std::nullopt;
  const std::int64_t pitch = side + gap;
  const std::int64_t index = (at - offset) / pitch;
  if (index >= count || (at - offset) % pitch >= side) return std::nullopt;
  return index;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && a < 0); }

// The tiles along one side that share a coordinate with [from, to): tile i
// covers [offset + i * pitch, offset + i * pitch + side).
TileGrid::Span TilesOver(std::int64_t from, std::int64_t to, std::int64_t offset, std::int64_t side,
                         std::int64_t gap, std::int64_t count) {
  const std::int64_t pitch = side + gap;
  const std::int64_t first = std::max<std::int64_t>(0, FloorDiv(from - offset - side, pitch) + 1);
  const std::int64_t end = std::min(count, FloorDiv(to - offset - 1, pitch) + 1);
  return first < end ? TileGrid::Span{first, end} : TileGrid::Span{first, first};
}

}  // namespace

bool TileLayout::IsValid() const {
  return width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide && offsetX >= 0 &&
         offsetX <= kMaxOffset && offsetY >= 0 && offsetY <= kMaxOffset && gap >= 0 && gap <= kMaxGap;
}

TileGrid::TileGrid(const TileLayout& layout, std::int32_t pictureWidth, std::int32_t pictureHeight)
    : layout_(layout) {
  if (!layout.IsValid()) return;
  const AxisTiles across = TilesAlong(pictureWidth, layout.offsetX, layout.width, layout.gap);
  const AxisTiles down = TilesAlong(pictureHeight, layout.offsetY, layout.height, layout.gap);
  // A column running over the right edge is only a partial tile where a row
  // of tiles reaches it, whole or not, and the same for a row over the
  // bottom edge.
  partialColumn_ = across.partial && (down.count > 0 || down.partial);
  partialRow_ = down.partial && (across.count > 0 || across.partial);
  // Without a whole row there is no whole column either, and the other way
  // round.
  if (across.count > 0 && down.count > 0) {
    columns_ = across.count;
    rows_ = down.count;
  }
}

std::optional<TileCell> TileGrid::CellOf(std::int64_t index) const {
  if (index < 0 || index >= Count()) return std::nullopt;
  return TileCell{index / columns_, index % columns_};
}

std::optional<PixelRect> TileGrid::Rect(std::int64_t index) const {
  const std::optional<TileCell> cell = CellOf(index);
  if (!cell) return std::nullopt;
  // A whole tile lies inside the picture, so its corners fit in 32 bits.
  const std::int64_t left = layout_.offsetX + cell->column * (std::int64_t{layout_.width} + layout_.gap);
  const std::int64_t top = layout_.offsetY + cell->row * (std::int64_t{layout_.height} + layout_.gap);
  return PixelRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::int32_t>(left + layout_.width), static_cast<std::int32_t>(top + layout_.height)};
}

std::optional<std::int64_t> TileGrid::TileAt(std::int32_t x, std::int32_t y) const {
  // Also keeps a layout that is not valid (a side of 0) out of the division.
  if (Count() == 0) return std::nullopt;
  const auto column = TileAlong(x, layout_.offsetX, layout_.width, layout_.gap, columns_);
  const auto row = TileAlong(y, layout_.offsetY, layout_.height, layout_.gap, rows_);
  if (!column || !row) return std::nullopt;
  return *row * columns_ + *column;
}

TileGrid::Span TileGrid::ColumnsOver(std::int64_t from, std::int64_t to) const {
  if (Count() == 0) return {};
  return TilesOver(from, to, layout_.offsetX, layout_.width, layout_.gap, columns_);
}

TileGrid::Span TileGrid::RowsOver(std::int64_t from, std::int64_t to) const {
  if (Count() == 0) return {};
  return TilesOver(from, to, layout_.offsetY, layout_.height, layout_.gap, rows_);
}

}  // namespace tessaline
