#pragma once
// Our own reader of Windows bitmap (BMP) files, working on bytes in memory.
//
// The bytes are treated as hostile: every size, count and offset is checked
// against the real length of the input (with 64-bit arithmetic, so nothing
// wraps) and against Picture::kMaxSide before anything is allocated, and no
// pixel is ever written outside the image. A failure throws
// tessaline::Failure and returns nothing, so a caller that swaps the result
// in only on success never shows half a picture.
//
// What is read:
// - Headers: the 12-byte core header (16-bit sides, 3-byte colour entries);
//   the information headers of 40, 52, 56, 108 and 124 bytes and any other
//   size of 40 or more but 64 (read as the 40-byte form, with the masks of
//   the 52- and 56-byte forms where present); the 64-byte OS/2 2.x header
//   and its shortened forms of 16 to 39 bytes (missing fields read as 0;
//   there compression 3 and 4 mean Huffman and RLE24, not supported here).
// - 1, 2, 4 and 8 bits per pixel through the colour table; 16 and 32 bits
//   with the default masks (5-5-5 and 8-8-8) or with bit-field masks (three
//   after a 40-byte header, four with compression 6, or inside the larger
//   headers); 24 bits. Alpha is ignored.
// - RLE8 and RLE4 with encoded runs, literal runs, deltas, end of line and
//   end of bitmap.
// - Bottom-up rows, or top-down ones when the height is negative.
//
// Rules where the format leaves a choice:
// - An empty input is an empty 0 x 0 image. 1 to 13 bytes, or an input that
//   ends inside the bitmap header, the masks, the colour table or the pixel
//   rows: "Stream read error". Not "BM", planes not 1, a side of 0, a
//   negative width, a bit count or compression we do not read, a top-down
//   run-length image: "Bitmap image is not valid". A side beyond
//   Picture::kMaxSide: "Out of system resources", as for a size change.
// - The colour table has the header's colour count of entries, or 2 to the
//   bit count for 8 bits or fewer when that count is 0. The whole declared
//   table must lie inside the input.
// - Pixel data offset: the file header's offset is used when it lies between
//   the end of the headers and the end of the input; the colour table then
//   ends at that offset if it would run past it (core-header files with a
//   short table show their length only that way). An offset outside that
//   range is taken as damaged, and the rows are read right after the colour
//   table, which is where they are in every usual file.
// - A colour index beyond the colour table gives black.
// - Channels narrower or wider than 8 bits are scaled so that the channel's
//   largest value becomes 255, rounding to nearest; an empty mask gives 0.
// - Run-length images: runs, literal runs and deltas that reach past the
//   right edge are clipped (they never wrap into the next row); a delta past
//   the last stored row ends the image. Pixels the data skips (deltas, an
//   early end of line or end of bitmap) take colour 0 of the colour table.
//   Data that runs out before its end of bitmap fails with "Stream read
//   error", unless it has already reached the end of the last row.
// - Uncompressed rows: the last row may omit its padding; anything shorter
//   fails. Compressed data is read up to the end of the input (the header's
//   image size is not trusted).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/color.h"
#include "core/picture_rows.h"

namespace tessaline {

struct BmpImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<ColorValue> pixels;  // width x height 24-bit colours, row 0 the top row
};

// Throws Failure (or OutOfResources) with the message texts above.
BmpImage DecodeBmp(std::span<const std::uint8_t> bytes);

// An uncompressed BMP as rows read one at a time straight from its bytes,
// which must outlive the rows. Any stored row can be found from its number,
// so a bottom-up file is simply read from its last stored row back, and no
// grid is ever made. Opening reads the headers and checks that every row
// is there, with DecodeBmp's checks and messages, so reading the rows never
// fails on the input. Pixels equal to `transparentColor` are transparent.
//
// nullptr for run-length data, whose rows come bottom-up and are known only
// once the data before them has been read (decode those with DecodeBmp),
// and for an empty input.
std::unique_ptr<PictureRows> OpenBmpRows(std::span<const std::uint8_t> bytes, ColorValue transparentColor);

}  // namespace tessaline
