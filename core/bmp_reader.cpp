#include "core/byte_swap.h"
#include "core/bmp_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <utility>

#include "core/failure.h"
#include "core/picture.h"

namespace tessaline {
namespace {

constexpr char kStreamReadError[] = "Stream read error";
constexpr char kNotValid[] = "Bitmap image is not valid";

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kOs2HeaderSize = 64;
constexpr std::uint32_t kShortestOs2HeaderSize = 16;
constexpr std::uint32_t kMasksInHeaderSize = 52;  // the first header holding its masks

// Compression values of the information header.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;       // Huffman 1D in the OS/2 header
constexpr std::uint32_t kAlphaBitFields = 6;  // four masks after a 40-byte header

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

[[noreturn]] void ReadError() { throw Failure(kStreamReadError); }
[[noreturn]] void NotValid() { throw Failure(kNotValid); }

// One colour channel of a 16- or 32-bit pixel, given by its mask.
class Channel {
 public:
  explicit Channel(std::uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    max_ = mask >> shift_;  // holes in a mask just leave values unused
    if (max_ <= 0xFFFF) {
      table_.resize(std::size_t{max_} + 1);
      for (std::uint32_t v = 0; v <= max_; ++v) table_[v] = Scale(v);
    }
  }

  std::uint8_t operator()(std::uint32_t pixel) const {
    if (mask_ == 0) return 0;
    const std::uint32_t v = (pixel & mask_) >> shift_;
    return table_.empty() ? Scale(v) : table_[v];
  }

  // True when the channel is exactly one whole byte of the pixel.
  bool IsByte() const { return max_ == 0xFF && shift_ % 8 == 0; }
  int Shift() const { return shift_; }

 private:
  // The channel's largest value becomes 255, rounding to nearest.
  std::uint8_t Scale(std::uint32_t v) const {
    return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max_ / 2) / max_);
  }

  std::uint32_t mask_;
  int shift_ = 0;
  std::uint32_t max_ = 0;
  std::vector<std::uint8_t> table_;
};

// What the headers say, checked against the input's length.
struct Layout {
  std::int32_t width = 0;
  std::int32_t height = 0;  // a count of rows, always positive
  bool topDown = false;
  unsigned bitCount = 0;
  std::uint32_t compression = kRgb;
  std::array<std::uint32_t, 3> masks{};  // red, green, blue (16 and 32 bits)
  std::vector<ColorValue> palette;       // 256 entries (8 bits or fewer), black past the table
  std::size_t dataStart = 0;             // the first byte of the pixel data
};

bool IsKnownBitCount(unsigned bitCount) {
  switch (bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

Layout ReadLayout(std::span<const std::uint8_t> in) {
  const std::uint64_t size = in.size();
  const std::uint8_t* d = in.data();
  if (size < kFileHeaderSize) ReadError();
  if (d[0] != 'B' || d[1] != 'M') NotValid();
  if (size < kFileHeaderSize + 4) ReadError();

  const std::uint32_t headerSize = U32(d + kFileHeaderSize);
  const bool core = headerSize == kCoreHeaderSize;
  const bool os2 = headerSize == kOs2HeaderSize ||
                   (headerSize >= kShortestOs2HeaderSize && headerSize < kInfoHeaderSize);
  if (!core && !os2 && headerSize < kInfoHeaderSize) NotValid();
  const std::uint64_t headerEnd = kFileHeaderSize + std::uint64_t{headerSize};
  if (headerEnd > size) ReadError();

  const std::uint8_t* h = d + kFileHeaderSize;
  Layout layout;
  std::int64_t width;
  std::int64_t height;
  unsigned planes;
  std::uint64_t colorCount = 0;
  unsigned entrySize = 4;
  if (core) {
    width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    layout.bitCount = U16(h + 10);
    entrySize = 3;
  } else {
    width = static_cast<std::int32_t>(U32(h + 4));
    height = static_cast<std::int32_t>(U32(h + 8));
    planes = U16(h + 12);
    layout.bitCount = U16(h + 14);
    if (headerSize >= 20) layout.compression = U32(h + 16);
    if (headerSize >= 36) colorCount = U32(h + 32);
  }
  if (planes != 1) NotValid();
  if (width <= 0 || height == 0) NotValid();
  if (height < 0) {
    layout.topDown = true;
    height = -height;  // a 64-bit value, so even INT32_MIN turns positive
  }

  const std::uint32_t c = layout.compression;
  const unsigned bits = layout.bitCount;
  const bool bitFields = !os2 && (c == kBitFields || c == kAlphaBitFields);
  const bool valid = (c == kRgb && IsKnownBitCount(bits)) || (c == kRle8 && bits == 8) ||
                     (c == kRle4 && bits == 4) || (bitFields && (bits == 16 || bits == 32));
  if (!valid) NotValid();
  // Run-length data is always stored bottom-up.
  if ((c == kRle8 || c == kRle4) && layout.topDown) NotValid();

  // Masks follow a 40-byte header, or lie inside the larger ones.
  std::uint64_t tableStart = headerEnd;
  if (bitFields) {
    const std::uint8_t* m;
    if (headerSize >= kMasksInHeaderSize) {
      m = h + kInfoHeaderSize;
    } else {
      const std::uint64_t maskBytes = c == kAlphaBitFields ? 16 : 12;
      if (headerEnd + maskBytes > size) ReadError();
      m = d + headerEnd;
      tableStart += maskBytes;
    }
    layout.masks = {U32(m), U32(m + 4), U32(m + 8)};
  } else if (bits == 16) {
    layout.masks = {0x7C00, 0x03E0, 0x001F};
  } else if (bits == 32) {
    layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
  }

  if (colorCount == 0 && bits <= 8) colorCount = std::uint64_t{1} << bits;
  const std::uint64_t tableEnd = tableStart + colorCount * entrySize;
  if (tableEnd > size) ReadError();

  // See the header for the offset rule.
  const std::uint64_t offset = U32(d + 10);
  std::uint64_t usableEntries = colorCount;
  if (offset >= tableStart && offset <= size) {
    layout.dataStart = static_cast<std::size_t>(offset);
    usableEntries = std::min(usableEntries, (offset - tableStart) / entrySize);
  } else {
    layout.dataStart = static_cast<std::size_t>(tableEnd);
  }

  // A side the Picture cannot hold fails before anything is allocated.
  Picture::CheckSize(width, height);
  layout.width = static_cast<std::int32_t>(width);
  layout.height = static_cast<std::int32_t>(height);

  if (bits <= 8) {
    layout.palette.assign(256, kBlack);
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(usableEntries, layout.palette.size()));
    const std::uint8_t* e = d + tableStart;
    for (std::size_t i = 0; i < n; ++i, e += entrySize)
      layout.palette[i] = RgbToColor(e[2], e[1], e[0]);
  }
  return layout;
}

// Bytes from one stored row to the next: rows are padded to 32 bits.
std::uint64_t Stride(const Layout& layout) {
  return (static_cast<std::uint64_t>(layout.width) * layout.bitCount + 31) / 32 * 4;
}

// Every uncompressed row must be there; the last one may lack its padding.
void CheckRows(const Layout& layout, std::span<const std::uint8_t> in) {
  const std::uint64_t rowBytes =
      (static_cast<std::uint64_t>(layout.width) * layout.bitCount + 7) / 8;
  const std::uint64_t needed =
      (static_cast<std::uint64_t>(layout.height) - 1) * Stride(layout) + rowBytes;
  if (needed > in.size() - layout.dataStart) ReadError();
}

// Turns one stored row into colours.
class RowDecoder {
 public:
  explicit RowDecoder(const Layout& layout)
      : bitCount_(layout.bitCount),
        width_(static_cast<std::size_t>(layout.width)),
        palette_(layout.palette.data()),
        red_(layout.masks[0]),
        green_(layout.masks[1]),
        blue_(layout.masks[2]),
        byteChannels_(red_.IsByte() && green_.IsByte() && blue_.IsByte()) {}

  void Decode(const std::uint8_t* s, ColorValue* o) const {
    switch (bitCount_) {
      case 1:
      case 2:
      case 4: {  // the leftmost pixel in the high bits
        const unsigned b = bitCount_;
        const unsigned mask = (1u << b) - 1;
        const unsigned perByte = 8 / b;
        for (std::size_t x = 0; x < width_; ++x) {
          const unsigned shift = 8 - b * (1 + static_cast<unsigned>(x % perByte));
          o[x] = palette_[(s[x / perByte] >> shift) & mask];
        }
        break;
      }
      case 8:
        for (std::size_t x = 0; x < width_; ++x) o[x] = palette_[s[x]];
        break;
      case 16:
        for (std::size_t x = 0; x < width_; ++x) {
          const std::uint32_t p = U16(s + 2 * x);
          o[x] = RgbToColor(red_(p), green_(p), blue_(p));
        }
        break;
      case 24: {
        // Four bytes loaded at once, blue, green and red and the next
        // pixel's blue: reversed and shifted down they are the colour. The
        // last pixel is read by its three bytes, for the input may end
        // right after them.
        std::size_t x = 0;
        for (; x + 1 < width_; ++x, s += 3) o[x] = ByteSwap32(U32(s)) >> 8;
        o[x] = RgbToColor(s[2], s[1], s[0]);
        break;
      }
      case 32:
        if (byteChannels_) {
          const int r = red_.Shift() / 8, g = green_.Shift() / 8, b = blue_.Shift() / 8;
          for (std::size_t x = 0; x < width_; ++x, s += 4) o[x] = RgbToColor(s[r], s[g], s[b]);
        } else {
          for (std::size_t x = 0; x < width_; ++x, s += 4) {
            const std::uint32_t p = U32(s);
            o[x] = RgbToColor(red_(p), green_(p), blue_(p));
          }
        }
        break;
    }
  }

 private:
  unsigned bitCount_;
  std::size_t width_;
  const ColorValue* palette_;
  Channel red_, green_, blue_;
  bool byteChannels_;
};

// Where the uncompressed picture's row y (0 the top row) is stored.
const std::uint8_t* StoredRow(const Layout& layout, std::span<const std::uint8_t> in, std::int32_t y) {
  const std::int32_t stored = layout.topDown ? y : layout.height - 1 - y;
  return in.data() + layout.dataStart + static_cast<std::size_t>(stored) * static_cast<std::size_t>(Stride(layout));
}

// Uncompressed rows, appended to `out` top row first. Growing the vector one
// row at a time keeps its zero fill to the row about to be written, while
// that row is in cache, instead of an extra pass over the whole grid.
void DecodeRows(const Layout& layout, std::span<const std::uint8_t> in,
                std::vector<ColorValue>& out) {
  const RowDecoder decoder(layout);
  const std::size_t width = static_cast<std::size_t>(layout.width);
  for (std::int32_t y = 0; y < layout.height; ++y) {
    const std::size_t at = out.size();
    out.resize(at + width);  // within the reserved size: no reallocation
    decoder.Decode(StoredRow(layout, in, y), out.data() + at);
  }
}

// An uncompressed image's rows, decoded one at a time into a row of their
// own as they are asked for.
class BmpRows final : public PictureRows {
 public:
  BmpRows(Layout layout, std::span<const std::uint8_t> in, ColorValue transparentColor)
      : PictureRows(layout.width, layout.height, transparentColor), layout_(std::move(layout)), in_(in) {}

  void ForEachRow(const RowVisitor& visit) const override {
    const RowDecoder decoder(layout_);
    std::vector<ColorValue> row(static_cast<std::size_t>(layout_.width));
    for (std::int32_t y = 0; y < layout_.height; ++y) {
      decoder.Decode(StoredRow(layout_, in_, y), row.data());
      if (!visit(row.data())) return;
    }
  }

 private:
  Layout layout_;
  std::span<const std::uint8_t> in_;
};

// RLE8 and RLE4, straight into the grid `out` (top row first), which starts
// filled with the colour that pixels the data skips keep. x stays at or
// below the width, so clipped runs never wrap into the next row.
void DecodeRunLengths(const Layout& layout, std::span<const std::uint8_t> in, ColorValue* out) {
  const bool four = layout.compression == kRle4;
  const std::uint8_t* d = in.data();
  const std::size_t end = in.size();
  std::size_t p = layout.dataStart;
  const ColorValue* palette = layout.palette.data();  // 256 entries: any byte is an index
  const std::int32_t width = layout.width;
  const std::int32_t height = layout.height;
  std::int32_t x = 0;
  std::int32_t y = 0;  // stored row, counted from the bottom

  while (y < height) {
    if (end - p < 2) {
      // Data without an end-of-bitmap is accepted only when nothing is missing.
      if (y == height - 1 && x == width) return;
      ReadError();
    }
    const unsigned n = d[p];
    const unsigned v = d[p + 1];
    p += 2;
    ColorValue* row =
        out + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width);
    if (n > 0) {  // n pixels of one index (RLE4: two alternating indices)
      const std::int32_t count = std::min<std::int32_t>(static_cast<std::int32_t>(n), width - x);
      if (four) {
        const ColorValue pair[2] = {palette[v >> 4], palette[v & 0xF]};
        for (std::int32_t i = 0; i < count; ++i) row[x + i] = pair[i & 1];
      } else {
        std::fill(row + x, row + x + count, palette[v]);
      }
      x += count;
    } else if (v == 0) {  // end of line
      x = 0;
      ++y;
    } else if (v == 1) {  // end of bitmap
      return;
    } else if (v == 2) {  // delta: move right and up
      if (end - p < 2) ReadError();
      x = std::min<std::int32_t>(x + d[p], width);
      y += d[p + 1];
      p += 2;
    } else {  // a literal run of v indices, padded to a 16-bit boundary
      const std::size_t bytes = four ? (v + 1) / 2 : v;
      if (end - p < bytes) ReadError();
      const std::int32_t count = std::min<std::int32_t>(static_cast<std::int32_t>(v), width - x);
      const std::uint8_t* s = d + p;
      if (four) {
        for (std::int32_t i = 0; i < count; ++i) {
          row[x + i] = palette[(i & 1) ? (s[i / 2] & 0xF) : (s[i / 2] >> 4)];
        }
      } else {
        for (std::int32_t i = 0; i < count; ++i) row[x + i] = palette[s[i]];
      }
      x += count;
      p += std::min(bytes + (bytes & 1), end - p);
    }
  }
}

}  // namespace

BmpImage DecodeBmp(std::span<const std::uint8_t> bytes) {
  BmpImage image;
  if (bytes.empty()) return image;  // an empty file is an empty picture

  const Layout layout = ReadLayout(bytes);
  const bool runLengths = layout.compression == kRle8 || layout.compression == kRle4;
  // Uncompressed rows are checked against the input before the grid is made.
  // Run-length data cannot be: two bytes may end an image of any size.
  if (!runLengths) CheckRows(layout, bytes);
  const std::size_t count =
      static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height);
  try {
    if (runLengths) {
      image.pixels.assign(count, layout.palette[0]);  // the colour of skipped pixels
      DecodeRunLengths(layout, bytes, image.pixels.data());
    } else {
      image.pixels.reserve(count);
      DecodeRows(layout, bytes, image.pixels);
    }
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
  image.width = layout.width;
  image.height = layout.height;
  return image;
}

std::unique_ptr<PictureRows> OpenBmpRows(std::span<const std::uint8_t> bytes, ColorValue transparentColor) {
  if (bytes.empty()) return nullptr;
  Layout layout = ReadLayout(bytes);
  if (layout.compression == kRle8 || layout.compression == kRle4) return nullptr;
  CheckRows(layout, bytes);
  return std::make_unique<BmpRows>(std::move(layout), bytes, transparentColor);
}

}  // namespace tessaline
