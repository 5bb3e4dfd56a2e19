#pragma once
// The tiles of a sprite sheet: a picture cut into equal frames laid out in
// rows, read row by row from the top left.
//
// A layout gives the tiles' size, where the first tile's top-left pixel
// lies (the offset), and the pixels between neighbouring tiles (the gap).
// Only whole tiles count: columns and rows that run over the right or
// bottom edge are partial tiles, which sheets often have when the picture
// was not cut to size; the grid says whether there are any so that the
// editor can point them out rather than silently drop them.
//
// Tile numbers, rows and columns count from 0. Counts are 64-bit and the
// arithmetic is done in 64 bits, so a layout of 1 x 1 tiles over the
// largest picture (or any 32-bit size) cannot overflow.

#include <cstdint>
#include <optional>

#include "core/picture.h"

namespace tessaline {

struct TileLayout {
  static constexpr std::int32_t kMinSide = 1;
  static constexpr std::int32_t kMaxSide = 256;
  static constexpr std::int32_t kDefaultSide = 16;
  // An offset or gap beyond the largest picture's side would leave no tile.
  static constexpr std::int32_t kMaxOffset = Picture::kMaxSide;
  static constexpr std::int32_t kMaxGap = Picture::kMaxSide;

  std::int32_t width = kDefaultSide;
  std::int32_t height = kDefaultSide;
  std::int32_t offsetX = 0;
  std::int32_t offsetY = 0;
  std::int32_t gap = 0;

  // Sides in [kMinSide, kMaxSide], offsets in [0, kMaxOffset], the gap in
  // [0, kMaxGap].
  bool IsValid() const;

  friend bool operator==(const TileLayout&, const TileLayout&) = default;
};

struct TileCell {
  std::int64_t row = 0;
  std::int64_t column = 0;
  friend bool operator==(const TileCell&, const TileCell&) = default;
};

// A layout laid over a picture of a given size. A layout that is not valid
// gives no tiles.
class TileGrid {
 public:
  TileGrid(const TileLayout& layout, std::int32_t pictureWidth, std::int32_t pictureHeight);

  const TileLayout& Layout() const { return layout_; }

  // Whole tiles only.
  std::int64_t Columns() const { return columns_; }
  std::int64_t Rows() const { return rows_; }
  std::int64_t Count() const { return columns_ * rows_; }

  // A tile that starts inside the picture but runs over its right edge
  // (bottom edge). A picture narrower than one tile past the offset has one
  // when the offset lies inside it.
  bool HasPartialColumn() const { return partialColumn_; }
  bool HasPartialRow() const { return partialRow_; }

  // Tile `index`'s row and column, reading order; nothing outside
  // [0, Count()).
  std::optional<TileCell> CellOf(std::int64_t index) const;
  // The pixels of tile `index`; nothing outside [0, Count()).
  std::optional<PixelRect> Rect(std::int64_t index) const;
  // The tile that holds pixel (x, y); nothing in a gap, in the offset
  // margin, in a partial tile or outside the picture.
  std::optional<std::int64_t> TileAt(std::int32_t x, std::int32_t y) const;

  // The columns (rows) of tiles that share a pixel with the picture's
  // columns (rows) [from, to): the view draws only the tiles it exposes.
  struct Span {
    std::int64_t first = 0;
    std::int64_t end = 0;  // one past the last; first when none
    friend bool operator==(const Span&, const Span&) = default;
  };
  Span ColumnsOver(std::int64_t from, std::int64_t to) const;
  Span RowsOver(std::int64_t from, std::int64_t to) const;

 private:
  TileLayout layout_;
  std::int64_t columns_ = 0;
  std::int64_t rows_ = 0;
  bool partialColumn_ = false;
  bool partialRow_ = false;
};

}  // namespace tessaline
