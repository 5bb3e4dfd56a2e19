// The BMP reader on any bytes, through LoadFromMemory into a Picture.
//
// A load that succeeds leaves width x height pixels (or nothing for an empty
// input), every one a plain 24-bit colour, keeps BrushColor and gives one
// notice for the whole grid. A load that fails says one of the reader's
// messages and leaves the Picture exactly as it was, without a notice.
//
// The row-at-a-time reader the converter uses (OpenBmpRows) reads the same
// bytes too: it refuses what the load refused, with the same message (or
// gives no rows for run-length data, which it leaves to the load), and
// for an uncompressed file it gives the rows the load put in the Picture.
//
// The input is a BMP file as it stands, so the seed corpus is plain files;
// the input's length picks which Picture the load starts from.
//
// Mutation knows the file's layout (LLVMFuzzerCustomMutator below): besides
// libFuzzer's own changes it sets header fields to telling values, puts the
// file size, pixel offset, colour count and picture size right after a
// change so that the changed file gets past the header checks to the rows,
// changes the pixel data alone, and writes whole new files of every header,
// bit count and compression. Run-length data can claim a picture of any
// size in two bytes, and one at the bound takes 256 MB and the better part
// of a second to fill and check under the sanitizers; the mutator keeps the
// pictures such files claim small (kRunLengthPixels), so that the time goes
// to the decoder's branches. A seed or a file given by hand is read at
// whatever size it claims.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bmp_reader.h"
#include "core/failure.h"
#include "core/picture.h"
#include "core/picture_loading.h"
#include "fuzz/fuzz_support.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace tessaline::fuzz {
namespace {

// The Pictures a load starts from, made once, and the pixels each holds,
// kept apart so that a load that wrote into a shared grid would show.
struct StartPictures {
  std::array<Picture, 3> pictures;
  std::array<std::vector<ColorValue>, 3> pixels;

  StartPictures() {
    // 0: empty.
    pictures[1].SetBrushColor(0x123456);
    pictures[1].SetWidth(3);
    pictures[1].SetHeight(2);
    pictures[1].SetPixel(2, 1, 0xABCDEF);
    pictures[2].SetWidth(1);
    pictures[2].SetHeight(1);
    pictures[2].SetBrushColor(0x80000005);  // a system colour: kept as it is
    for (std::size_t i = 0; i < pictures.size(); ++i)
      pixels[i].assign(pictures[i].Pixels().begin(), pictures[i].Pixels().end());
  }
};

const StartPictures& Starts() {
  static const StartPictures starts;
  return starts;
}

bool IsReaderMessage(std::string_view message) {
  return message == "Stream read error" || message == "Bitmap image is not valid" ||
         message == "Out of system resources";
}

// The rows OpenBmpRows gives for the bytes, or a refusal with the load's
// message; `loaded` is the Picture after the load, `refusal` the load's
// message ("" when it loaded).
void CheckRowReader(std::span<const std::uint8_t> bytes, const Picture& loaded, const std::string& refusal) {
  std::unique_ptr<PictureRows> rows;
  try {
    rows = OpenBmpRows(bytes, TransparentMarker);
  } catch (const Failure& failure) {
    FUZZ_CHECK(!refusal.empty() && failure.what() == refusal);
    return;
  }
  if (!rows) return;  // empty, or run-length data: the load's business alone
  FUZZ_CHECK(refusal.empty());
  FUZZ_CHECK(rows->Width() == loaded.GetWidth() && rows->Height() == loaded.GetHeight());
  FUZZ_CHECK(rows->TransparentColor() == TransparentMarker);
  const std::size_t width = static_cast<std::size_t>(rows->Width());
  std::size_t y = 0;
  rows->ForEachRow([&](const ColorValue* row) {
    FUZZ_CHECK(std::equal(row, row + width, loaded.Pixels().begin() + y * width));
    ++y;
    return true;
  });
  FUZZ_CHECK(y == static_cast<std::size_t>(rows->Height()));
  // Stopped after the first row, a second reading starts at the top again.
  if (y > 1) {
    y = 0;
    rows->ForEachRow([&](const ColorValue* row) {
      FUZZ_CHECK(std::equal(row, row + width, loaded.Pixels().begin()));
      ++y;
      return false;
    });
    FUZZ_CHECK(y == 1);
  }
}

// --- Mutation ---------------------------------------------------------------

// The largest picture a mutated run-length file may claim: 256 x 256, or a
// few rows at the widest.
constexpr std::int64_t kRunLengthPixels = std::int64_t{1} << 16;

// Where the fields lie in the file: the file header (14 bytes), then the
// bitmap header. The masks of the 52- and 56-byte headers and those after
// a 40-byte header start at the same place.
constexpr std::size_t kFileSizeAt = 2;
constexpr std::size_t kOffsetAt = 10;
constexpr std::size_t kHeaderSizeAt = 14;
constexpr std::size_t kWidthAt = 18;
constexpr std::size_t kHeightAt = 22;
constexpr std::size_t kPlanesAt = 26;
constexpr std::size_t kBitCountAt = 28;
constexpr std::size_t kCompressionAt = 30;
constexpr std::size_t kImageSizeAt = 34;
constexpr std::size_t kColorsUsedAt = 46;
constexpr std::size_t kMasksAt = 54;
// The 12-byte core header: 16-bit sides, planes and bit count.
constexpr std::size_t kCoreWidthAt = 18;
constexpr std::size_t kCoreHeightAt = 20;
constexpr std::size_t kCorePlanesAt = 22;
constexpr std::size_t kCoreBitCountAt = 24;

using Rng = std::minstd_rand;

std::uint32_t Get(const std::uint8_t* d, std::size_t size, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes && at + i < size; ++i) v |= std::uint32_t{d[at + i]} << (8 * i);
  return v;
}

void Put(std::uint8_t* d, std::size_t size, std::size_t at, int bytes, std::uint32_t v) {
  for (int i = 0; i < bytes && at + i < size; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

template <std::size_t N>
std::uint32_t Pick(Rng& rng, const std::array<std::uint32_t, N>& values) {
  return values[rng() % N];
}

constexpr std::array<std::uint32_t, 17> kHeaderSizes = {12, 16, 20, 36, 37, 39, 40, 41, 48,
                                                        52, 56, 64, 108, 124, 0, 11, 0xFFFFFFFF};
constexpr std::array<std::uint32_t, 28> kSides = {
    1,   2,    3,    4,    7,    8,    9,    15,   16,   17,         31,         32,         33,         63,
    64,  65,   100,  255,  256,  1000, 8191, 8192, 8193, 0,          0xFFFFFFFF, 0xFFFFFFFE, 0x80000000, 0x7FFFFFFF};
constexpr std::array<std::uint32_t, 15> kBitCounts = {1, 2, 4, 8, 16, 24, 32, 64, 0, 3, 5, 12, 15, 48, 0xFFFF};
constexpr std::array<std::uint32_t, 12> kCompressions = {0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 0xFFFFFFFF};
constexpr std::array<std::uint32_t, 14> kColorCounts = {0,   1,   2,    3,          4,          15,        16,
                                                        17,  255, 256,  257,        4096,       0x10000000, 0xFFFFFFFF};
constexpr std::array<std::uint32_t, 25> kMasks = {
    0,          0xFF,       0xFF00,     0xFF0000,   0xFF000000, 0x1F,       0x3E0,      0x7C00,     0x7E0,
    0xF800,     0xF,        0xF0,       0xF00,      0xF000,     0x3FF,      0xFFC00,    0x3FF00000, 0xFFFFFFFF,
    0x80000000, 0x1,        0xAAAAAAAA, 0x0000FFFF, 0xFFFF0000, 0x00FFFFFF, 0x0001FFFF};
constexpr std::array<std::uint32_t, 5> kPlanes = {1, 0, 2, 3, 0xFFFF};

// What the mutator needs to know of a file's layout, read as the reader
// reads it.
struct Shape {
  bool core = false;
  bool os2 = false;
  std::uint32_t headerSize = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  unsigned bitCount = 0;
  std::uint32_t compression = 0;
  std::uint64_t colorCount = 0;
  unsigned entrySize = 4;
  std::uint64_t tableStart = 0;
};

bool ReadShape(const std::uint8_t* d, std::size_t size, Shape& s) {
  if (size < kHeaderSizeAt + 4) return false;
  s.headerSize = Get(d, size, kHeaderSizeAt, 4);
  s.core = s.headerSize == 12;
  s.os2 = s.headerSize == 64 || (s.headerSize >= 16 && s.headerSize < 40);
  if (!s.core && !s.os2 && s.headerSize < 40) return false;
  if (s.core) {
    s.width = Get(d, size, kCoreWidthAt, 2);
    s.height = Get(d, size, kCoreHeightAt, 2);
    s.bitCount = Get(d, size, kCoreBitCountAt, 2);
    s.entrySize = 3;
  } else {
    s.width = static_cast<std::int32_t>(Get(d, size, kWidthAt, 4));
    s.height = static_cast<std::int32_t>(Get(d, size, kHeightAt, 4));
    s.bitCount = Get(d, size, kBitCountAt, 2);
    if (s.headerSize >= 20) s.compression = Get(d, size, kCompressionAt, 4);
    if (s.headerSize >= 36) s.colorCount = Get(d, size, kColorsUsedAt, 4);
  }
  s.tableStart = kHeaderSizeAt + std::uint64_t{s.headerSize};
  const bool bitFields = !s.os2 && (s.compression == 3 || s.compression == 6);
  if (bitFields && s.headerSize < 52) s.tableStart += s.compression == 6 ? 16 : 12;
  return true;
}

bool IsRunLength(const Shape& s) { return !s.core && (s.compression == 1 || s.compression == 2); }

// Puts the file's sizes and offsets right for what its header says: the
// signature, planes, the file size, a colour count and pixel offset that
// lie inside the file, and a picture size whose rows the file holds.
void FixUp(std::uint8_t* d, std::size_t size, Rng& rng) {
  if (size < kHeaderSizeAt + 4) return;
  d[0] = 'B';
  d[1] = 'M';
  Put(d, size, kFileSizeAt, 4, static_cast<std::uint32_t>(size));
  Shape s;
  if (!ReadShape(d, size, s)) return;
  Put(d, size, s.core ? kCorePlanesAt : kPlanesAt, 2, 1);

  std::uint64_t colors = s.colorCount;
  if (colors == 0 && s.bitCount <= 8) colors = std::uint64_t{1} << s.bitCount;
  if (s.tableStart + colors * s.entrySize > size && !s.core && s.headerSize >= 36) {
    // The table the file has room for.
    colors = s.tableStart < size ? (size - s.tableStart) / s.entrySize : 0;
    if (s.bitCount <= 8) colors = std::min<std::uint64_t>(colors, std::uint64_t{1} << s.bitCount);
    Put(d, size, kColorsUsedAt, 4, static_cast<std::uint32_t>(std::max<std::uint64_t>(colors, 1)));
  }
  const std::uint64_t dataStart = std::min<std::uint64_t>(s.tableStart + colors * s.entrySize, size);
  Put(d, size, kOffsetAt, 4, static_cast<std::uint32_t>(dataStart));
  if (!s.core && s.headerSize >= 24 && rng() % 2) Put(d, size, kImageSizeAt, 4, static_cast<std::uint32_t>(size - dataStart));
  if (IsRunLength(s) || s.bitCount == 0 || s.bitCount > 32) return;

  // Uncompressed: as many rows as the data holds, or a narrower picture
  // when not even one row fits.
  const std::uint64_t available = size - dataStart;
  std::uint64_t width = s.width > 0 ? static_cast<std::uint64_t>(s.width) : 1;
  std::uint64_t rowBytes = (width * s.bitCount + 7) / 8;
  if (rowBytes > available) {
    width = std::max<std::uint64_t>(1, available * 8 / s.bitCount);
    rowBytes = (width * s.bitCount + 7) / 8;
  }
  const std::uint64_t stride = (width * s.bitCount + 31) / 32 * 4;
  const std::uint64_t rows = rowBytes > available ? 1 : 1 + (available - rowBytes) / stride;
  const std::int64_t wanted = s.height < 0 ? -s.height : s.height;
  std::int64_t height = std::min<std::int64_t>(wanted == 0 ? 1 : wanted, static_cast<std::int64_t>(rows));
  height = std::min<std::int64_t>(height, 8192);
  if (s.height < 0) height = -height;
  if (s.core) {
    Put(d, size, kCoreWidthAt, 2, static_cast<std::uint32_t>(width));
    Put(d, size, kCoreHeightAt, 2, static_cast<std::uint32_t>(height < 0 ? -height : height));
  } else {
    Put(d, size, kWidthAt, 4, static_cast<std::uint32_t>(width));
    Put(d, size, kHeightAt, 4, static_cast<std::uint32_t>(height));
  }
}

// One field of the header set to a telling value.
void SetField(std::uint8_t* d, std::size_t size, Rng& rng) {
  Shape s;
  const bool known = ReadShape(d, size, s);
  if (known && s.core) {
    switch (rng() % 4) {
      case 0: Put(d, size, kCoreWidthAt, 2, Pick(rng, kSides)); break;
      case 1: Put(d, size, kCoreHeightAt, 2, Pick(rng, kSides)); break;
      case 2: Put(d, size, kCorePlanesAt, 2, Pick(rng, kPlanes)); break;
      default: Put(d, size, kCoreBitCountAt, 2, Pick(rng, kBitCounts)); break;
    }
    return;
  }
  switch (rng() % 10) {
    case 0: Put(d, size, kHeaderSizeAt, 4, Pick(rng, kHeaderSizes)); break;
    case 1: Put(d, size, kWidthAt, 4, Pick(rng, kSides)); break;
    case 2: {
      const std::uint32_t side = Pick(rng, kSides);
      Put(d, size, kHeightAt, 4, rng() % 3 == 0 ? 0 - side : side);  // top-down a third of the time
      break;
    }
    case 3: Put(d, size, kPlanesAt, 2, Pick(rng, kPlanes)); break;
    case 4: Put(d, size, kBitCountAt, 2, Pick(rng, kBitCounts)); break;
    case 5: Put(d, size, kCompressionAt, 4, Pick(rng, kCompressions)); break;
    case 6: Put(d, size, kColorsUsedAt, 4, Pick(rng, kColorCounts)); break;
    case 7: Put(d, size, kMasksAt + 4 * (rng() % 4), 4, Pick(rng, kMasks)); break;
    case 8: {
      // The pixel offset at or around one of the places it could point to.
      const std::uint64_t table = known ? s.tableStart : kHeaderSizeAt + 40;
      const std::array<std::uint64_t, 7> places = {0, 14, table, table + 4, size, size + 1, 0xFFFFFFFF};
      Put(d, size, kOffsetAt, 4, static_cast<std::uint32_t>(places[rng() % places.size()]));
      break;
    }
    default: Put(d, size, kImageSizeAt, 4, rng() % 2 ? 0 : static_cast<std::uint32_t>(rng())); break;
  }
}

// Run-length codes: runs, literal runs of every length (odd ones padded),
// deltas, ends of line and of bitmap, and bytes at random.
std::size_t RunLengthData(std::uint8_t* out, std::size_t room, Rng& rng) {
  std::size_t n = 0;
  const std::size_t codes = 1 + rng() % 24;
  for (std::size_t i = 0; i < codes && n + 2 <= room; ++i) {
    switch (rng() % 6) {
      case 0:
      case 1:
        out[n++] = static_cast<std::uint8_t>(1 + rng() % 40);
        out[n++] = static_cast<std::uint8_t>(rng());
        break;
      case 2: {  // a literal run
        const std::size_t count = 3 + rng() % 20;
        if (n + 2 + count + 1 > room) return n;
        out[n++] = 0;
        out[n++] = static_cast<std::uint8_t>(count);
        for (std::size_t k = 0; k < count; ++k) out[n++] = static_cast<std::uint8_t>(rng());
        if (count & 1) out[n++] = 0;
        break;
      }
      case 3:  // a delta
        if (n + 4 > room) return n;
        out[n++] = 0;
        out[n++] = 2;
        out[n++] = static_cast<std::uint8_t>(rng() % 8);
        out[n++] = static_cast<std::uint8_t>(rng() % 3);
        break;
      case 4:  // end of line
        out[n++] = 0;
        out[n++] = 0;
        break;
      default:
        out[n++] = static_cast<std::uint8_t>(rng());
        out[n++] = static_cast<std::uint8_t>(rng());
        break;
    }
  }
  if (rng() % 4 != 0 && n + 2 <= room) {  // end of bitmap, mostly
    out[n++] = 0;
    out[n++] = 1;
  }
  return n;
}

// A whole new file: a header of any size, a bit count and compression that
// go together (or now and then ones that do not), masks, a colour table and
// the pixel data, with the sizes right.
std::size_t NewFile(std::uint8_t* d, std::size_t maxSize, Rng& rng) {
  struct Kind {
    unsigned bits;
    std::uint32_t compression;
  };
  constexpr std::array<Kind, 16> kinds = {{{1, 0}, {2, 0}, {4, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}, {8, 1},
                                          {4, 2}, {16, 3}, {32, 3}, {16, 6}, {32, 6}, {64, 0}, {24, 4}, {32, 5}}};
  constexpr std::array<std::uint32_t, 10> headers = {12, 16, 20, 37, 40, 52, 56, 64, 108, 124};
  const std::uint32_t headerSize = headers[rng() % headers.size()];
  Kind kind = kinds[rng() % (rng() % 8 == 0 ? kinds.size() : kinds.size() - 3)];
  const bool core = headerSize == 12;
  const bool os2 = headerSize == 64 || headerSize < 40;
  if (core) kind.compression = 0;
  if (os2 && (kind.compression == 3 || kind.compression == 6)) kind.compression = 0;
  const bool bitFields = kind.compression == 3 || kind.compression == 6;
  const bool runLength = kind.compression == 1 || kind.compression == 2;

  // Mostly narrow pictures, now and then rows wide enough for every path
  // of the row decoders.
  std::uint32_t width = rng() % 4 == 0 ? 1 + rng() % 300 : 1 + rng() % 40;
  std::uint32_t height = 1 + rng() % 6;
  const bool topDown = !core && !runLength && rng() % 4 == 0;
  const std::uint64_t stride = (std::uint64_t{width} * kind.bits + 31) / 32 * 4;
  const std::uint64_t colors = kind.bits <= 8 ? (rng() % 3 == 0 ? std::uint64_t{1} << kind.bits : 1 + rng() % 16) : 0;
  const unsigned entry = core ? 3 : 4;
  const std::uint64_t masks = bitFields && headerSize < 52 ? (kind.compression == 6 ? 16 : 12) : 0;
  const std::uint64_t start = 14 + std::uint64_t{headerSize} + masks + colors * entry;
  if (start + 8 > maxSize) return 0;
  if (!runLength) {
    const std::uint64_t fits = (maxSize - start) / std::max<std::uint64_t>(stride, 1);
    if (fits == 0) return 0;
    height = static_cast<std::uint32_t>(std::min<std::uint64_t>(height, fits));
  }

  std::memset(d, 0, static_cast<std::size_t>(start));
  Put(d, maxSize, kHeaderSizeAt, 4, headerSize);
  if (core) {
    Put(d, maxSize, kCoreWidthAt, 2, width);
    Put(d, maxSize, kCoreHeightAt, 2, height);
    Put(d, maxSize, kCorePlanesAt, 2, 1);
    Put(d, maxSize, kCoreBitCountAt, 2, kind.bits);
  } else {
    Put(d, maxSize, kWidthAt, 4, width);
    Put(d, maxSize, kHeightAt, 4, topDown ? 0 - height : height);
    Put(d, maxSize, kPlanesAt, 2, 1);
    Put(d, maxSize, kBitCountAt, 2, kind.bits);
    if (headerSize >= 20) Put(d, maxSize, kCompressionAt, 4, kind.compression);
    if (headerSize >= 36 && kind.bits <= 8 && colors != (std::uint64_t{1} << kind.bits))
      Put(d, maxSize, kColorsUsedAt, 4, static_cast<std::uint32_t>(colors));
  }
  if (bitFields) {
    const std::uint32_t sets[3][4] = {{0xF800, 0x07E0, 0x001F, 0},
                                      {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                                      {Pick(rng, kMasks), Pick(rng, kMasks), Pick(rng, kMasks), Pick(rng, kMasks)}};
    const std::uint32_t* m = sets[rng() % 3];
    const std::size_t count = masks == 16 || headerSize >= 56 ? 4 : 3;
    for (std::size_t i = 0; i < count; ++i) Put(d, maxSize, kMasksAt + 4 * i, 4, m[i]);
  }
  for (std::uint64_t i = 14 + headerSize + masks; i < start; ++i) d[i] = static_cast<std::uint8_t>(rng());

  std::size_t size = static_cast<std::size_t>(start);
  if (runLength) {
    size += RunLengthData(d + size, maxSize - size, rng);
  } else {
    const std::size_t bytes = static_cast<std::size_t>(stride * height);
    for (std::size_t i = 0; i < bytes; ++i) d[size + i] = static_cast<std::uint8_t>(rng());
    size += bytes;
    if (rng() % 4 == 0) size -= (rng() % 4);  // the last row short of its padding, or of more
  }
  d[0] = 'B';
  d[1] = 'M';
  Put(d, size, kFileSizeAt, 4, static_cast<std::uint32_t>(size));
  Put(d, size, kOffsetAt, 4, static_cast<std::uint32_t>(start));
  return size;
}

// Lowers the height a run-length file claims to at most kRunLengthPixels.
void KeepRunLengthsSmall(std::uint8_t* d, std::size_t size) {
  Shape s;
  if (!ReadShape(d, size, s) || !IsRunLength(s) || size < kHeightAt + 4) return;
  if (s.width <= 0 || s.height <= 0 || s.width * s.height <= kRunLengthPixels) return;
  Put(d, size, kHeightAt, 4, static_cast<std::uint32_t>(std::max<std::int64_t>(1, kRunLengthPixels / s.width)));
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  using namespace tessaline::fuzz;
  Rng rng(seed);
  const unsigned choice = rng() % 16;
  if (choice < 8) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (rng() % 2) FixUp(data, size, rng);
  } else if (choice < 12) {
    for (unsigned n = 1 + rng() % 3; n > 0; --n) SetField(data, size, rng);
    if (rng() % 2) FixUp(data, size, rng);
  } else if (choice < 15) {
    // The pixel data alone, the headers kept as they are.
    const std::size_t start = std::min<std::size_t>(Get(data, size, kOffsetAt, 4), size);
    if (start >= 14 && start < size) {
      size = start + LLVMFuzzerMutate(data + start, size - start, maxSize - start);
      Put(data, size, kFileSizeAt, 4, static_cast<std::uint32_t>(size));
    } else {
      size = LLVMFuzzerMutate(data, size, maxSize);
    }
  } else {
    const std::size_t made = NewFile(data, maxSize, rng);
    if (made > 0) size = made;
  }
  KeepRunLengthsSmall(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::fuzz;

  const StartPictures& starts = Starts();
  const std::size_t pick = size % starts.pictures.size();
  Picture picture = starts.pictures[pick];
  const std::vector<ColorValue>& before = starts.pixels[pick];
  const ColorValue brush = picture.BrushColor();
  int notices = 0;
  PictureChange lastNotice;
  picture.SetChangeListener([&](const PictureChange& change) {
    ++notices;
    lastNotice = change;
  });

  const std::int32_t width = picture.GetWidth();
  const std::int32_t height = picture.GetHeight();

  const std::span<const std::uint8_t> bytes(data, size);
  try {
    LoadFromMemory(picture, bytes);
  } catch (const Failure& failure) {
    FUZZ_CHECK(IsReaderMessage(failure.what()));
    CheckRowReader(bytes, picture, failure.what());
    FUZZ_CHECK(notices == 0);
    FUZZ_CHECK(picture.GetWidth() == width && picture.GetHeight() == height);
    FUZZ_CHECK(picture.BrushColor() == brush);
    FUZZ_CHECK(std::equal(before.begin(), before.end(), picture.Pixels().begin(), picture.Pixels().end()));
    return 0;
  }

  const std::int32_t w = picture.GetWidth();
  const std::int32_t h = picture.GetHeight();
  FUZZ_CHECK(w >= 0 && h >= 0 && w <= Picture::kMaxSide && h <= Picture::kMaxSide);
  FUZZ_CHECK((w == 0) == (h == 0));
  FUZZ_CHECK(size != 0 || w == 0);
  FUZZ_CHECK(picture.Pixels().size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  FUZZ_CHECK(picture.BrushColor() == brush);
  FUZZ_CHECK(notices == 1);
  FUZZ_CHECK((lastNotice.rect == PixelRect{0, 0, w, h}));
  FUZZ_CHECK(lastNotice.resized == (w != width || h != height));
  for (const ColorValue c : picture.Pixels()) FUZZ_CHECK((c & ~kRgbMask) == 0);
  // The start Picture it was copied from is as it was.
  const Picture& start = starts.pictures[pick];
  FUZZ_CHECK(std::equal(before.begin(), before.end(), start.Pixels().begin(), start.Pixels().end()));
  CheckRowReader(bytes, picture, "");
  return 0;
}
