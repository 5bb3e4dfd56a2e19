#include "core/bmp_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/picture.h"
#include "tests/core/bmp_builder.h"

// The largest single allocation the process makes, so a test can show that a
// hostile header is refused before its grid is allocated.
namespace {
std::atomic<std::size_t> gLargestAllocation{0};
}  // namespace

void* operator new(std::size_t n) {
  std::size_t seen = gLargestAllocation.load(std::memory_order_relaxed);
  while (n > seen && !gLargestAllocation.compare_exchange_weak(seen, n)) {
  }
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // it is malloc's pointer, above
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace tessaline {
namespace {

using test::BmpFields;
using test::MakeBmp;
using test::PackRows;
using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::uint32_t>;

constexpr char kReadError[] = "Stream read error";
constexpr char kNotValid[] = "Bitmap image is not valid";
constexpr char kTooLarge[] = "Out of system resources";

const ColorValue kRed = RgbToColor(0xFF, 0, 0);
const ColorValue kGreen = RgbToColor(0, 0xFF, 0);
const ColorValue kBlue = RgbToColor(0, 0, 0xFF);

// A 24-bit pixel as the file stores it: blue first.
std::uint32_t Stored24(ColorValue c) {
  return (std::uint32_t{RedOf(c)} << 16) | (std::uint32_t{GreenOf(c)} << 8) | BlueOf(c);
}

// The message of the failure, or "loaded".
std::string Outcome(const Bytes& bytes) {
  try {
    DecodeBmp(bytes);
    return "loaded";
  } catch (const Failure& f) {
    return f.what();
  }
}

// Sixteen distinct colours, with every channel different.
std::vector<ColorValue> Palette(int n) {
  std::vector<ColorValue> p;
  for (int i = 0; i < n; ++i) p.push_back(RgbToColor(10 * i + 1, 10 * i + 2, 10 * i + 3));
  return p;
}

TEST(BmpReader, ThreeByTwoBottomUpKeepsEveryColourAndPutsTheLastStoredRowOnTop) {
  const ColorValue a = RgbToColor(0x11, 0x22, 0x33), b = RgbToColor(0x44, 0x55, 0x66),
                   c = RgbToColor(0x77, 0x88, 0x99), d = RgbToColor(0xFE, 0x01, 0x80),
                   e = kWhite, f = kBlack;
  BmpFields bmp{.width = 3, .height = 2, .bitCount = 24};
  bmp.pixels = PackRows(24, {{Stored24(a), Stored24(b), Stored24(c)},
                              {Stored24(d), Stored24(e), Stored24(f)}});
  const BmpImage image = DecodeBmp(MakeBmp(bmp));
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, (std::vector<ColorValue>{d, e, f, a, b, c}));

  // Top-down: the same rows read in stored order.
  bmp.height = -2;
  EXPECT_EQ(DecodeBmp(MakeBmp(bmp)).pixels, (std::vector<ColorValue>{a, b, c, d, e, f}));

  // The last row may lack its padding; one byte less is a short file.
  Bytes bytes = MakeBmp(bmp);
  bytes.resize(bytes.size() - 3);
  EXPECT_EQ(Outcome(bytes), "loaded");
  bytes.pop_back();
  EXPECT_EQ(Outcome(bytes), kReadError);
}

TEST(BmpReader, AnEmptyInputIsAnEmptyPicture) {
  const BmpImage image = DecodeBmp({});
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_TRUE(image.pixels.empty());
}

struct DepthCase {
  const char* name;
  BmpFields bmp;
  std::vector<ColorValue> row;  // the one row expected
};

TEST(BmpReader, ReadsEveryBitDepth) {
  const auto p16 = Palette(16);
  const auto p256 = Palette(256);
  const DepthCase cases[] = {
      // 1, 2 and 4 bits: the leftmost pixel in the high bits, rows crossing bytes.
      {"1 bit",
       {.width = 10, .bitCount = 1, .palette = {kRed, kGreen},
        .pixels = PackRows(1, {{1, 0, 1, 1, 0, 0, 1, 0, 1, 1}})},
       {kGreen, kRed, kGreen, kGreen, kRed, kRed, kGreen, kRed, kGreen, kGreen}},
      {"2 bits",
       {.width = 5, .bitCount = 2, .palette = {kRed, kGreen, kBlue, kWhite},
        .pixels = PackRows(2, {{0, 1, 2, 3, 2}})},
       {kRed, kGreen, kBlue, kWhite, kBlue}},
      {"4 bits", {.width = 3, .bitCount = 4, .palette = p16, .pixels = PackRows(4, {{10, 1, 15}})},
       {p16[10], p16[1], p16[15]}},
      {"8 bits", {.width = 3, .bitCount = 8, .palette = p256, .pixels = PackRows(8, {{0, 255, 7}})},
       {p256[0], p256[255], p256[7]}},
      {"core header, 3-byte entries",
       {.width = 2, .bitCount = 8, .headerSize = 12, .palette = p256, .pixels = PackRows(8, {{3, 200}})},
       {p256[3], p256[200]}},
      // 5-5-5 by default; the unused top bit is no alpha.
      {"16 bits",
       {.width = 4, .bitCount = 16, .pixels = PackRows(16, {{0x7C00, 0x83E0, 0x001F, 0xFFFF}})},
       {kRed, kGreen, kBlue, kWhite}},
      {"32 bits, the fourth byte ignored",
       {.width = 2, .bitCount = 32, .pixels = PackRows(32, {{0xFF112233, 0x00445566}})},
       {RgbToColor(0x11, 0x22, 0x33), RgbToColor(0x44, 0x55, 0x66)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BmpImage image = DecodeBmp(MakeBmp(c.bmp));
    EXPECT_EQ(image.width, c.bmp.width);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.pixels, c.row);
  }
}

TEST(BmpReader, TakesTheMasksFromWhereEachHeaderKeepsThem) {
  // Red in the low byte, blue in the high one: the default masks would swap them.
  const std::vector<std::uint32_t> masks = {0x0000FF, 0x00FF00, 0xFF0000};
  const std::uint32_t pixel = 0x00332211;  // red 0x11, green 0x22, blue 0x33
  struct MaskCase {
    std::uint32_t headerSize;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;
  };
  const MaskCase cases[] = {
      {40, 3, masks},                                    // three masks after the header
      {40, 6, {0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000}},  // four, alpha last
      {52, 3, masks}, {56, 3, masks}, {108, 3, masks}, {124, 3, masks},  // inside the header
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headerSize);
    BmpFields bmp{.width = 1, .bitCount = 32, .compression = c.compression, .headerSize = c.headerSize,
                  .masks = c.masks, .pixels = PackRows(32, {{pixel | 0xFF000000}})};
    EXPECT_EQ(DecodeBmp(MakeBmp(bmp)).pixels, (std::vector<ColorValue>{RgbToColor(0x11, 0x22, 0x33)}));
  }
  // Masks in a larger header are not used without bit-field compression.
  BmpFields plain{.width = 1, .bitCount = 32, .headerSize = 124, .masks = masks,
                .pixels = PackRows(32, {{pixel}})};
  EXPECT_EQ(DecodeBmp(MakeBmp(plain)).pixels, (std::vector<ColorValue>{RgbToColor(0x33, 0x22, 0x11)}));
}

TEST(BmpReader, WidensChannelsOfAnyWidthSoTheirLargestValueIs255) {
  struct WidthCase {
    std::uint32_t mask;   // the red mask; green and blue are empty
    std::uint32_t value;  // the red value, before shifting into the mask
    int red;              // the 8-bit red expected
  };
  const WidthCase cases[] = {
      {0x1Fu << 10, 31, 255}, {0x1Fu << 10, 16, 132}, {0x1Fu << 10, 1, 8}, {0x1Fu << 10, 0, 0},
      {0x3Fu << 5, 32, 130},  {0x3Fu << 5, 63, 255},                         // 6 bits
      {0x1u, 1, 255},         {0x6u, 1, 85},          {0x6u, 2, 170},         // 1 and 2 bits
      {0x3FFu << 22, 512, 128}, {0x3FFu << 22, 1023, 255},                   // 10 bits
      {0x3FFFFu << 7, 0x3FFFF, 255}, {0x3FFFFu << 7, 0x20000, 128},          // 18 bits
      {0xFFFFFFFFu, 0xFFFFFFFF, 255}, {0xFFFFFFFFu, 0x7FFFFFFF, 127},         // all 32
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mask << " " << c.value);
    const int shift = std::countr_zero(c.mask);
    BmpFields bmp{.width = 1, .bitCount = 32, .compression = 3, .masks = {c.mask, 0, 0},
                  .pixels = PackRows(32, {{c.value << shift}})};
    // The empty green and blue masks give 0.
    EXPECT_EQ(DecodeBmp(MakeBmp(bmp)).pixels, (std::vector<ColorValue>{RgbToColor(c.red, 0, 0)}));
  }
}

TEST(BmpReader, AColourIndexBeyondTheTableIsBlack) {
  BmpFields eight{.width = 4, .bitCount = 8, .colorCount = 2, .palette = {kRed, kGreen},
                .pixels = PackRows(8, {{0, 1, 2, 255}})};
  EXPECT_EQ(DecodeBmp(MakeBmp(eight)).pixels, (std::vector<ColorValue>{kRed, kGreen, kBlack, kBlack}));

  BmpFields one{.width = 2, .bitCount = 1, .colorCount = 1, .palette = {kBlue},
              .pixels = PackRows(1, {{0, 1}})};
  EXPECT_EQ(DecodeBmp(MakeBmp(one)).pixels, (std::vector<ColorValue>{kBlue, kBlack}));
}

TEST(BmpReader, ReadsRowsAtTheFileHeadersOffsetWhenItIsPlausible) {
  BmpFields bmp{.width = 2, .bitCount = 8, .colorCount = 2, .palette = {kRed, kGreen}};
  const std::uint32_t tableEnd = 14 + 40 + 2 * 4;

  // Four unused bytes before the rows: the offset points past them.
  bmp.pixels = {1, 1, 1, 1, 0, 1, 0, 0};
  bmp.offset = tableEnd + 4;
  EXPECT_EQ(DecodeBmp(MakeBmp(bmp)).pixels, (std::vector<ColorValue>{kRed, kGreen}));

  // An offset inside the headers or past the end is damaged: the rows follow the table.
  bmp.pixels = PackRows(8, {{1, 0}});
  for (std::uint32_t offset : {0u, 20u, 100000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(offset);
    bmp.offset = offset;
    EXPECT_EQ(DecodeBmp(MakeBmp(bmp)).pixels, (std::vector<ColorValue>{kGreen, kRed}));
  }
}

TEST(BmpReader, ACoreHeaderFileShowsAShortColourTableOnlyByItsOffset) {
  // The header implies 256 entries, which would run 759 bytes into the rows;
  // the offset says the table has 3 entries and where the rows begin.
  std::vector<std::uint32_t> indices(200);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i % 4;
  BmpFields bmp{.width = 200, .height = 4, .bitCount = 8, .headerSize = 12,
                .palette = {kRed, kGreen, kBlue}};
  bmp.pixels = PackRows(8, {indices, indices, indices, indices});
  const BmpImage image = DecodeBmp(MakeBmp(bmp));
  ASSERT_EQ(image.pixels.size(), 800u);
  const ColorValue expected[] = {kRed, kGreen, kBlue, kBlack};  // index 3 lies past the table
  for (std::size_t i = 0; i < image.pixels.size(); ++i) ASSERT_EQ(image.pixels[i], expected[i % 4]) << i;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes With32(Bytes bytes, std::size_t at, std::uint32_t v) {
  test::SetU32(bytes, at, v);
  return bytes;
}

TEST(BmpReader, RefusesBrokenHeadersWithAClearMessage) {
  const BmpFields good{.width = 3, .height = 2, .bitCount = 24, .pixels = Bytes(24, 0x40)};
  const Bytes file = MakeBmp(good);
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',  // signature
                     0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 3};
  auto with = [&](auto change) {
    BmpFields s = good;
    change(s);
    return MakeBmp(s);
  };
  struct ErrorCase {
    const char* name;
    Bytes bytes;
    const char* message;
  };
  const ErrorCase cases[] = {
      {"1 byte", Cut(file, 1), kReadError},
      {"13 bytes", Cut(file, 13), kReadError},
      {"no header size", Cut(file, 16), kReadError},
      {"ends inside the header", Cut(file, 40), kReadError},
      {"header size past the end", With32(file, 14, 0x7FFFFFF0), kReadError},
      {"a PNG", png, kNotValid},
      {"not BM", With32(file, 0, 0x0000424D), kNotValid},
      {"header size 13", With32(file, 14, 13), kNotValid},
      {"header size 0", With32(file, 14, 0), kNotValid},
      {"planes 2", with([](BmpFields& s) { s.planes = 2; }), kNotValid},
      {"planes 0", with([](BmpFields& s) { s.planes = 0; }), kNotValid},
      {"width 0", with([](BmpFields& s) { s.width = 0; }), kNotValid},
      {"negative width", with([](BmpFields& s) { s.width = -3; }), kNotValid},
      {"height 0", with([](BmpFields& s) { s.height = 0; }), kNotValid},
      {"height -2^31", with([](BmpFields& s) { s.height = std::numeric_limits<std::int32_t>::min(); }),
       kTooLarge},
      {"3 bits", with([](BmpFields& s) { s.bitCount = 3; }), kNotValid},
      {"0 bits", with([](BmpFields& s) { s.bitCount = 0; }), kNotValid},
      {"64 bits", with([](BmpFields& s) { s.bitCount = 64; }), kNotValid},
      {"RLE8 at 24 bits", with([](BmpFields& s) { s.compression = 1; }), kNotValid},
      {"bit fields at 24 bits", with([](BmpFields& s) { s.compression = 3; }), kNotValid},
      {"JPEG", with([](BmpFields& s) { s.compression = 4; }), kNotValid},
      {"PNG inside", with([](BmpFields& s) { s.compression = 5; }), kNotValid},
      {"compression 7", with([](BmpFields& s) { s.compression = 7; }), kNotValid},
      {"top-down RLE8", with([](BmpFields& s) { s.height = -2; s.bitCount = 8; s.compression = 1; }),
       kNotValid},
      {"OS/2 Huffman", with([](BmpFields& s) { s.headerSize = 64; s.bitCount = 1; s.compression = 3; }),
       kNotValid},
      {"OS/2 RLE24", with([](BmpFields& s) { s.headerSize = 64; s.compression = 4; }), kNotValid},
      {"ends inside the masks",  // at 60 of the 66 bytes up to the end of the masks
       Cut(with([](BmpFields& s) { s.bitCount = 32; s.compression = 3; s.masks = {1, 2, 4}; }), 60),
       kReadError},
      {"ends inside the colour table",
       with([](BmpFields& s) { s.bitCount = 8; s.palette = Palette(10); s.pixels.clear(); }),
       kReadError},
      {"absurd colour count", with([](BmpFields& s) { s.colorCount = 305402420; }), kReadError},
      {"ends inside the rows", Cut(file, file.size() - 4), kReadError},
      {"wider than the Picture's bound", with([](BmpFields& s) { s.width = Picture::kMaxSide + 1; }),
       kTooLarge},
      {"core header 65535 wide", with([](BmpFields& s) { s.headerSize = 12; s.width = 65535; }),
       kTooLarge},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome(c.bytes), c.message) << c.name;
}

TEST(BmpReader, AHugeDeclaredSizeFailsWithoutAllocatingForIt) {
  struct HugeCase {
    std::int32_t side;
    const char* message;
  };
  for (const HugeCase& c : {HugeCase{100000, kTooLarge}, HugeCase{Picture::kMaxSide, kReadError}}) {
    SCOPED_TRACE(c.side);
    const Bytes file =
        MakeBmp({.width = c.side, .height = c.side, .bitCount = 24, .pixels = Bytes(6, 0)});
    ASSERT_LT(file.size(), 64u);
    gLargestAllocation = 0;
    EXPECT_EQ(Outcome(file), c.message);
    EXPECT_LT(gLargestAllocation.load(), std::size_t{1} << 16);
  }
}

// RLE8: pairs of count and index; 0 0 end of line, 0 1 end of bitmap, 0 2 dx dy
// delta, 0 n (n >= 3) a literal run of n indices padded to 16 bits.
TEST(BmpReader, DecodesRle8WithRunsLiteralsDeltasAndSkippedPixelsInColourZero) {
  const auto p = Palette(4);
  BmpFields bmp{.width = 4, .height = 3, .bitCount = 8, .compression = 1, .colorCount = 4, .palette = p};
  bmp.pixels = {
      2, 1, 0, 3, 2, 3, 1, 0,  // stored row 0: 1 1, then the literal 2 3 (its 1 is clipped)
      0, 0,                    // end of line
      1, 2, 0, 2, 1, 1,        // row 1: 2, then a delta to x 2 of row 2
      5, 3,                    // row 2: five 3s from x 2, clipped at the edge without wrapping
      0, 1,                    // end of bitmap
  };
  const BmpImage image = DecodeBmp(MakeBmp(bmp));
  EXPECT_EQ(image.pixels, (std::vector<ColorValue>{p[0], p[0], p[3], p[3],  //
                                                   p[2], p[0], p[0], p[0],  //
                                                   p[1], p[1], p[2], p[3]}));
}

TEST(BmpReader, DecodesRle4NibbleByNibble) {
  const auto p = Palette(16);
  BmpFields bmp{.width = 4, .height = 2, .bitCount = 4, .compression = 2, .colorCount = 16,
                .palette = p};
  bmp.pixels = {
      3, 0x12, 0, 3, 0x34, 0x50,  // row 0: 1 2 1, then the literal 3 4 5 clipped to 3
      0, 0,
      0, 5, 0xAB, 0xCD, 0xE0, 0,  // row 1: A B C D (E clipped), three bytes padded to four
      0, 1,
  };
  const BmpImage image = DecodeBmp(MakeBmp(bmp));
  EXPECT_EQ(image.pixels, (std::vector<ColorValue>{p[10], p[11], p[12], p[13],  //
                                                   p[1], p[2], p[1], p[3]}));
}

TEST(BmpReader, KeepsHostileRunLengthDataInsideTheImage) {
  const auto p = Palette(4);
  struct RleCase {
    const char* name;
    Bytes data;
    const char* message;
    std::vector<ColorValue> pixels;  // when it loads: 2 x 2, top row first
  };
  const RleCase cases[] = {
      {"delta past the last row", {0, 2, 0, 200, 1, 1, 0, 1}, "loaded", {p[0], p[0], p[0], p[0]}},
      {"delta far past the right edge", {0, 2, 250, 0, 2, 1, 0, 0, 2, 2, 0, 1}, "loaded",
       {p[2], p[2], p[0], p[0]}},
      {"a run of 255 in a row of 2", {255, 1, 255, 3, 0, 1}, "loaded", {p[0], p[0], p[1], p[1]}},
      {"a literal run of 255 in a row of 2", Concat({Bytes{0, 255}, Bytes(256, 3), Bytes{0, 1}}),
       "loaded", {p[0], p[0], p[3], p[3]}},
      {"index past the table", {2, 9, 0, 0, 2, 2, 0, 1}, "loaded", {p[2], p[2], kBlack, kBlack}},
      {"no end of bitmap after the last row", {2, 1, 0, 0, 2, 2}, "loaded", {p[2], p[2], p[1], p[1]}},
      {"stops in the first row", {1, 1}, kReadError, {}},
      {"stops after a row", {2, 1, 0, 0}, kReadError, {}},
      {"literal run past the end", {0, 200, 1, 2, 3}, kReadError, {}},
      {"delta without its steps", {0, 2}, kReadError, {}},
      {"odd last byte", {2, 1, 0, 0, 2, 2, 0}, "loaded", {p[2], p[2], p[1], p[1]}},
      {"nothing at all", {}, kReadError, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BmpFields bmp{.width = 2, .height = 2, .bitCount = 8, .compression = 1, .colorCount = 4,
                  .palette = p, .pixels = c.data};
    const Bytes file = MakeBmp(bmp);
    ASSERT_EQ(Outcome(file), c.message);
    if (c.pixels.empty()) continue;
    EXPECT_EQ(DecodeBmp(file).pixels, c.pixels);
  }
}

}  // namespace
}  // namespace tessaline

namespace tessaline {
namespace {

// Every row OpenBmpRows hands out, one after the other; `reads` times over,
// to show that each reading starts again at the top.
std::vector<ColorValue> AllRows(const PictureRows& rows, int reads = 1) {
  std::vector<ColorValue> pixels;
  for (int i = 0; i < reads; ++i) {
    pixels.clear();
    rows.ForEachRow([&](const ColorValue* row) {
      pixels.insert(pixels.end(), row, row + rows.Width());
      return true;
    });
  }
  return pixels;
}

// Rows read one at a time straight from the file are the rows DecodeBmp
// makes, in either order of storage, up to a file that ends right after its
// last pixel (24-bit pixels are read four bytes at a time, the last one by
// its three). Run-length files are left to DecodeBmp.
TEST(BmpRows, AreTheRowsOfTheWholeDecodeReadInPlace) {
  for (const std::uint16_t bitCount : {std::uint16_t{8}, std::uint16_t{24}, std::uint16_t{32}}) {
    for (const std::int32_t width : {1, 2, 3, 4, 5, 7}) {
      for (const bool topDown : {false, true}) {
        SCOPED_TRACE(testing::Message() << bitCount << " bits, " << width << " wide, "
                                        << (topDown ? "top-down" : "bottom-up"));
        const std::vector<ColorValue> palette = Palette(16);
        std::vector<Row> stored;
        for (int y = 0; y < 3; ++y) {
          Row row;
          for (int x = 0; x < width; ++x) {
            const ColorValue c = palette[static_cast<std::size_t>(x * 3 + y) % 16];
            row.push_back(bitCount == 8 ? static_cast<std::uint32_t>(x * 3 + y) % 16 : Stored24(c));
          }
          stored.push_back(row);
        }
        BmpFields bmp{.width = width, .height = topDown ? -3 : 3, .bitCount = bitCount};
        if (bitCount == 8) {
          bmp.palette = palette;
          bmp.colorCount = 16;
        }
        bmp.pixels = PackRows(bitCount, stored);
        // Without the last row's padding.
        bmp.pixels.resize(bmp.pixels.size() - (4 - (static_cast<std::size_t>(width) * bitCount / 8) % 4) % 4);
        const Bytes file = MakeBmp(bmp);
        const BmpImage whole = DecodeBmp(file);
        const auto rows = OpenBmpRows(file, kRed);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->Width(), width);
        EXPECT_EQ(rows->Height(), 3);
        EXPECT_EQ(rows->TransparentColor(), kRed);
        EXPECT_EQ(AllRows(*rows, 2), whole.pixels);
        int visited = 0;
        rows->ForEachRow([&](const ColorValue*) { return ++visited < 2; });
        EXPECT_EQ(visited, 2) << "the reading goes on after the row that said stop";
      }
    }
  }
  BmpFields rle{.width = 2, .height = 2, .bitCount = 8, .compression = 1, .colorCount = 4,
                .palette = Palette(4), .pixels = {2, 1, 0, 0, 2, 2, 0, 1}};
  EXPECT_EQ(OpenBmpRows(MakeBmp(rle), kRed), nullptr);
  EXPECT_EQ(OpenBmpRows({}, kRed), nullptr);
}

// Opening makes every check of DecodeBmp before the first row, with its
// messages: rows that are there can be read without failing.
TEST(BmpRows, RefuseWhatDecodeBmpRefusesWhenOpened) {
  BmpFields good{.width = 3, .height = 2, .bitCount = 24};
  good.pixels = PackRows(24, {{1, 2, 3}, {4, 5, 6}});
  const Bytes whole = MakeBmp(good);
  const Bytes cases[] = {
      Bytes(whole.begin(), whole.end() - 4),            // a row short
      Bytes(whole.begin(), whole.begin() + 20),         // inside the header
      [&] { Bytes b = whole; b[26] = 2; return b; }(),  // planes
      [&] { Bytes b = whole; b[18] = 0x01; b[19] = 0x20; b[20] = 0x00; return b; }(),  // width 8193
  };
  for (const Bytes& file : cases) {
    const std::string expected = Outcome(file);
    ASSERT_NE(expected, "loaded");
    try {
      OpenBmpRows(file, kRed);
      ADD_FAILURE() << "opened what fails with " << expected;
    } catch (const Failure& f) {
      EXPECT_EQ(f.what(), expected);
    }
  }
}

}  // namespace
}  // namespace tessaline
