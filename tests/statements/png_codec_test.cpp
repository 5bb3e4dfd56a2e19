// The row-by-row PNG decoder: the same RGBA samples as the codec's own
// decoding for every colour type, depth, interlacing and chunk layout; a
// clear refusal for broken PNGs; and a peak memory of little more than the
// decoded picture.

#include "statements/png_codec.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tessaline {
namespace {

using Bytes = std::vector<unsigned char>;

struct Mode {
  std::string name;
  LodePNGColorType type;
  unsigned depth;
  bool keyed = false;             // a tRNS colour key (grey and RGB)
  std::array<unsigned, 3> key{};  // grey, or red, green, blue, as full samples
  unsigned paletteSize = 0;       // for palette images
};

// Encodes w x h raw samples in exactly `mode`, without the codec's choice.
Bytes Encode(const Mode& mode, unsigned w, unsigned h, const Bytes& raw, bool interlaced = false) {
  LodePNGState state;
  lodepng_state_init(&state);
  state.encoder.auto_convert = 0;
  state.info_png.interlace_method = interlaced ? 1 : 0;
  for (LodePNGColorMode* m : {&state.info_raw, &state.info_png.color}) {
    m->colortype = mode.type;
    m->bitdepth = mode.depth;
    m->key_defined = mode.keyed;
    m->key_r = mode.key[0];
    m->key_g = mode.key[1];
    m->key_b = mode.key[2];
    for (unsigned i = 0; i < mode.paletteSize; ++i) {
      const unsigned char rgba[4] = {static_cast<unsigned char>(i * 3), static_cast<unsigned char>(255 - i),
                                     static_cast<unsigned char>(i * 7), static_cast<unsigned char>(i % 3 ? 255 : i)};
      lodepng_palette_add(m, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
  }
  unsigned char* out = nullptr;
  std::size_t size = 0;
  const unsigned error = lodepng_encode(&out, &size, raw.data(), w, h, &state);
  lodepng_state_cleanup(&state);
  EXPECT_EQ(error, 0u) << mode.name << ": " << lodepng_error_text(error);
  Bytes png(out, out + size);
  std::free(out);
  return png;
}

// Puts one sample of `depth` bits at bit `at` of a raw image (samples run
// on from the high bits down, across rows, as the codec's raw images do).
void PutSample(Bytes& raw, std::size_t at, unsigned depth, unsigned value) {
  if (depth == 16) {
    raw[at / 8] = static_cast<unsigned char>(value >> 8);
    raw[at / 8 + 1] = static_cast<unsigned char>(value);
    return;
  }
  const unsigned shift = 8 - depth - static_cast<unsigned>(at % 8);
  const unsigned mask = ((1u << depth) - 1) << shift;
  raw[at / 8] = static_cast<unsigned char>((raw[at / 8] & ~mask) | ((value << shift) & mask));
}

// A PNG as its list of chunks, to take apart and put together again with
// the chunks changed.
struct PngChunk {
  std::string type;
  Bytes data;
  bool badChecksum = false;
};
using ChunkList = std::vector<PngChunk>;

ChunkList ChunksOf(const Bytes& png) {
  ChunkList chunks;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                               std::size_t{png[at + 2]} << 8 | png[at + 3];
    chunks.push_back({std::string(png.begin() + at + 4, png.begin() + at + 8),
                      Bytes(png.begin() + at + 8, png.begin() + at + 8 + length)});
    at += 12 + length;
  }
  return chunks;
}

void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

Bytes Assemble(const ChunkList& chunks) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const PngChunk& c : chunks) {
    Put32(png, static_cast<std::uint32_t>(c.data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), c.type.begin(), c.type.end());
    png.insert(png.end(), c.data.begin(), c.data.end());
    Put32(png, lodepng_crc32(png.data() + start, png.size() - start) ^ (c.badChecksum ? 1u : 0u));
  }
  return png;
}

std::size_t IndexOf(const ChunkList& chunks, const std::string& type) {
  for (std::size_t i = 0; i < chunks.size(); ++i)
    if (chunks[i].type == type) return i;
  ADD_FAILURE() << "no " << type;
  return 0;
}

// The PNG with its image data spread over several chunks, one of them
// empty.
Bytes WithDataInPieces(const Bytes& png) {
  ChunkList chunks = ChunksOf(png);
  const std::size_t at = IndexOf(chunks, "IDAT");
  const Bytes data = chunks[at].data;
  const std::size_t third = data.size() / 3;
  const ChunkList pieces = {{"IDAT", Bytes(data.begin(), data.begin() + third)},
                            {"IDAT", {}},
                            {"IDAT", Bytes(data.begin() + third, data.begin() + 2 * third)},
                            {"IDAT", Bytes(data.begin() + 2 * third, data.end())}};
  chunks.erase(chunks.begin() + static_cast<std::ptrdiff_t>(at));
  chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(at), pieces.begin(), pieces.end());
  return Assemble(chunks);
}

Bytes Zlib(const Bytes& bytes) {
  LodePNGCompressSettings settings;
  lodepng_compress_settings_init(&settings);
  unsigned char* out = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(lodepng_zlib_compress(&out, &size, bytes.data(), bytes.size(), &settings), 0u);
  Bytes z(out, out + size);
  std::free(out);
  return z;
}

// Whether the codec's own decoding to 8-bit RGBA gives exactly our samples.
void ExpectTheCodecsSamples(const Bytes& png, unsigned w, unsigned h) {
  unsigned char* expected = nullptr;
  unsigned ew = 0, eh = 0;
  ASSERT_EQ(lodepng_decode32(&expected, &ew, &eh, png.data(), png.size()), 0u);
  const Bytes codec(expected, expected + std::size_t{ew} * eh * 4);
  std::free(expected);
  const auto ours = DecodeRgbaPng(png.data(), png.size(), 8192);
  ASSERT_TRUE(ours.has_value());
  ASSERT_EQ(ours->width, w);
  ASSERT_EQ(ours->height, h);
  EXPECT_EQ(Bytes(ours->rgba.get(), ours->rgba.get() + codec.size()), codec);

  // A row at a time, from the same loop: the same samples, top to bottom,
  // as often as the rows are read; with the checksum left out once the
  // image data is known to hold. An interlaced PNG gives no rows.
  const auto reader = PngRowReader::Open(png.data(), png.size(), 8192);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Width(), w);
  EXPECT_EQ(reader->Height(), h);
  Bytes rows;
  const auto collect = [&](std::uint32_t* pixels) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
    rows.insert(rows.end(), bytes, bytes + 4 * std::size_t{w});
    return true;
  };
  if (reader->Interlaced()) {
    EXPECT_FALSE(reader->ForEachRow(collect));
    EXPECT_TRUE(rows.empty());
    return;
  }
  ASSERT_TRUE(reader->ForEachRow(collect));
  EXPECT_EQ(rows, codec);
  EXPECT_TRUE(reader->ImageDataHolds());
  rows.clear();
  ASSERT_TRUE(reader->ForEachRow(collect));
  EXPECT_EQ(rows, codec);
}

// A PNG made from its header fields and the inflated image data (filter
// bytes included), for what the encoder never writes.
struct HandMade {
  std::uint32_t width = 7, height = 5;
  unsigned depth = 8, colourType = 0, compression = 0, filter = 0, interlace = 0;
  Bytes rows;         // the inflated image data
  Bytes afterStream;  // bytes behind the zlib stream, inside the image data

  ChunkList Chunks() const {
    Bytes header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(colourType),
                                 static_cast<unsigned char>(compression), static_cast<unsigned char>(filter),
                                 static_cast<unsigned char>(interlace)});
    Bytes data = Zlib(rows);
    data.insert(data.end(), afterStream.begin(), afterStream.end());
    ChunkList chunks = {{"IHDR", header}};
    if (colourType == 3) chunks.push_back({"PLTE", Bytes(3 * 16, 0x80)});
    chunks.push_back({"IDAT", data});
    chunks.push_back({"IEND", {}});
    return chunks;
  }
  Bytes Png() const { return Assemble(Chunks()); }
};

// `height` rows of `rowBytes` samples, each behind the filter byte `filter`.
Bytes Rows(std::size_t height, std::size_t rowBytes, unsigned char filter = 1) {
  Bytes rows;
  for (std::size_t y = 0; y < height; ++y) {
    rows.push_back(filter);
    for (std::size_t x = 0; x < rowBytes; ++x) rows.push_back(static_cast<unsigned char>(x * 13 + y));
  }
  return rows;
}

TEST(DecodeRgbaPng, GivesTheCodecsOwnSamplesInEveryMode) {
  const std::array<unsigned, 3> noKey{};
  const Mode modes[] = {
      {"grey1", LCT_GREY, 1},
      {"grey1 keyed", LCT_GREY, 1, true, {1, 0, 0}},
      {"grey2 keyed", LCT_GREY, 2, true, {2, 0, 0}},
      {"grey4", LCT_GREY, 4},
      {"grey4 keyed", LCT_GREY, 4, true, {9, 0, 0}},
      {"grey8", LCT_GREY, 8},
      {"grey8 keyed", LCT_GREY, 8, true, {7, 0, 0}},
      // A key beyond 8 bits matches no 8-bit sample, not even its low byte.
      {"grey8 key beyond the depth", LCT_GREY, 8, true, {0x107, 0, 0}},
      {"grey16", LCT_GREY, 16},
      {"grey16 keyed", LCT_GREY, 16, true, {0x1234, 0, 0}},
      {"grey-alpha8", LCT_GREY_ALPHA, 8},
      {"grey-alpha16", LCT_GREY_ALPHA, 16},
      {"rgb8", LCT_RGB, 8},
      {"rgb8 keyed", LCT_RGB, 8, true, {7, 8, 9}},
      {"rgb16", LCT_RGB, 16},
      {"rgb16 keyed", LCT_RGB, 16, true, {0x1234, 0x5678, 0x9ABC}},
      {"rgba8", LCT_RGBA, 8},
      {"rgba16", LCT_RGBA, 16},
      {"palette1", LCT_PALETTE, 1, false, noKey, 2},
      {"palette2", LCT_PALETTE, 2, false, noKey, 4},
      {"palette4", LCT_PALETTE, 4, false, noKey, 16},
      {"palette8", LCT_PALETTE, 8, false, noKey, 200},
      // Indices past the palette's end.
      {"palette4 short", LCT_PALETTE, 4, false, noKey, 9},
      {"palette8 short", LCT_PALETTE, 8, false, noKey, 100},
  };
  struct Size {
    unsigned w, h;
  };
  // Odd widths leave sub-byte rows padded; 1 pixel wide leaves Adam-7
  // passes empty.
  const Size sizes[] = {{1, 1}, {1, 9}, {7, 5}, {13, 11}};
  for (const Mode& mode : modes) {
    for (const Size size : sizes) {
      for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(testing::Message() << mode.name << ", " << size.w << " x " << size.h
                                        << (interlaced ? ", interlaced" : ""));
        LodePNGColorMode m;
        lodepng_color_mode_init(&m);
        m.colortype = mode.type;
        m.bitdepth = mode.depth;
        Bytes raw(lodepng_get_raw_size(size.w, size.h, &m));
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>((i * 37 + i / 5) % 251);
        if (mode.type == LCT_PALETTE && mode.depth == 8 && mode.paletteSize == 200)
          for (auto& b : raw) b %= mode.paletteSize;
        if (mode.keyed && size.w * size.h >= 2) {
          // The first pixel is the key; the second misses it by one in the
          // last sample's lowest bit (for 16 bits: the same high byte).
          const unsigned channels = mode.type == LCT_RGB ? 3 : 1;
          for (unsigned c = 0; c < channels; ++c) {
            PutSample(raw, c * mode.depth, mode.depth, mode.key[c]);
            PutSample(raw, (channels + c) * mode.depth, mode.depth, mode.key[c] ^ (c + 1 == channels ? 1u : 0u));
          }
        }
        const Bytes png = Encode(mode, size.w, size.h, raw, interlaced);
        ExpectTheCodecsSamples(png, size.w, size.h);
        ExpectTheCodecsSamples(WithDataInPieces(png), size.w, size.h);
      }
    }
  }
}

// Rows with every filter type in turn over arbitrary bytes, which the
// encoder, choosing filters for compression, seldom writes: in particular
// Paeth rows where two predictions tie, at every distance to the pixel on
// the left (1 byte for sub-byte and 8-bit grey pixels, up to 8 for 16-bit
// RGBA).
TEST(DecodeRgbaPng, UndoesEveryFilterAsTheCodecDoes) {
  struct Layout {
    unsigned colourType, depth, bitsPerPixel;
  };
  const Layout layouts[] = {{0, 1, 1}, {0, 8, 8}, {4, 16, 32}, {2, 8, 24}, {6, 8, 32}, {6, 16, 64}};
  for (const Layout layout : layouts) {
    for (const unsigned interlace : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "type " << layout.colourType << ", " << layout.depth << " bits"
                                      << (interlace ? ", interlaced" : ""));
      HandMade made;
      made.width = 29;
      made.height = 23;
      made.colourType = layout.colourType;
      made.depth = layout.depth;
      made.interlace = interlace;
      // Each pass's rows: a filter byte (0 to 4 in turn) and bytes that are
      // mostly small, so that predictions often tie.
      std::uint32_t seed = 12345;
      auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
      };
      const unsigned passes = interlace ? 7 : 1;
      const unsigned x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
      const unsigned dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
      unsigned filter = 0;
      for (unsigned p = 0; p < passes; ++p) {
        const unsigned w = interlace ? (made.width - x0[p] + dx[p] - 1) / dx[p] : made.width;
        const unsigned h = interlace ? (made.height - y0[p] + dy[p] - 1) / dy[p] : made.height;
        if (w == 0) continue;
        for (unsigned y = 0; y < h; ++y) {
          made.rows.push_back(static_cast<unsigned char>(filter++ % 5));
          for (unsigned i = 0; i < (w * layout.bitsPerPixel + 7) / 8; ++i)
            made.rows.push_back(static_cast<unsigned char>(next() % 4 == 0 ? next() : next() % 3));
        }
      }
      ExpectTheCodecsSamples(made.Png(), made.width, made.height);
    }
  }
}

// The bases the broken PNGs below are made from: each decodes as it is.
Bytes PalettePng() {  // 4-bit indices, a palette of 9 with alpha
  const Mode mode{"palette4", LCT_PALETTE, 4, false, {}, 9};
  return Encode(mode, 7, 5, Bytes(20, 0x18));
}
Bytes GreyKeyedPng() {
  const Mode mode{"grey8 keyed", LCT_GREY, 8, true, {7, 0, 0}};
  return Encode(mode, 7, 5, Bytes(35, 7));
}
Bytes RgbPng() {
  const Mode mode{"rgb8", LCT_RGB, 8};
  return Encode(mode, 7, 5, Bytes(105, 40));
}
Bytes InterlacedPng() {
  const Mode mode{"rgba8", LCT_RGBA, 8};
  Bytes raw(13 * 11 * 4);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i);
  return Encode(mode, 13, 11, raw, true);
}

Bytes Changed(const Bytes& png, const std::function<void(ChunkList&)>& change) {
  ChunkList chunks = ChunksOf(png);
  change(chunks);
  return Assemble(chunks);
}

void ExpectRefused(const Bytes& png) {
  EXPECT_FALSE(DecodeRgbaPng(png.data(), png.size(), 8192).has_value());
  // Read a row at a time, before the first row: the header and the chunks
  // when opened, the image data by the inflating that checks it.
  const auto reader = PngRowReader::Open(png.data(), png.size(), 8192);
  EXPECT_TRUE(reader == nullptr || !reader->ImageDataHolds());
}

// Rows longer than the stretch the checksum's sums can take before they
// are reduced (up to 64 KiB, 16-bit RGBA 8190 wide), and of lengths that
// leave every remainder of sixteen bytes: the checksum is worked out right
// over any length, and a wrong one is refused.
TEST(DecodeRgbaPng, ChecksRowsOfAnyLength) {
  const Mode rgba8{"rgba8", LCT_RGBA, 8};
  const Mode rgba16{"rgba16", LCT_RGBA, 16};
  const std::pair<const Mode*, unsigned> cases[] = {{&rgba8, 1},    {&rgba8, 3},    {&rgba8, 4},
                                                    {&rgba8, 1387}, {&rgba8, 1388}, {&rgba8, 1389},
                                                    {&rgba8, 2900}, {&rgba16, 8190}};
  for (const auto& [mode, w] : cases) {
    SCOPED_TRACE(testing::Message() << mode->name << ", " << w << " wide");
    Bytes raw(std::size_t{w} * 2 * mode->depth / 2);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(255 - (i * 7 + i / 13) % 256);
    const Bytes png = Encode(*mode, w, 2, raw);
    ExpectTheCodecsSamples(png, w, 2);
    ExpectRefused(Changed(png, [](ChunkList& c) { c[IndexOf(c, "IDAT")].data.back() ^= 0x80; }));
  }
}

TEST(DecodeRgbaPng, RefusesBrokenPngs) {
  const HandMade grey;  // 7 x 5 grey, 8 bits
  const Bytes goodRows = Rows(5, 7);
  auto greyWith = [&](const std::function<void(HandMade&)>& change) {
    HandMade made = grey;
    made.rows = goodRows;
    change(made);
    return made.Png();
  };
  // The bases and the hand-made control decode, so each case below fails
  // for its own fault.
  for (const Bytes& good : {PalettePng(), GreyKeyedPng(), RgbPng(), InterlacedPng(), greyWith([](HandMade&) {})})
    ASSERT_TRUE(DecodeRgbaPng(good.data(), good.size(), 8192).has_value());

  auto badChecksum = [](const char* type) {
    return [type](ChunkList& c) { c[IndexOf(c, type)].badChecksum = true; };
  };
  auto moveBehindData = [](const char* type) {
    return [type](ChunkList& c) {
      const PngChunk moved = c[IndexOf(c, type)];
      c.erase(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, type)));
      c.insert(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "IDAT")) + 1, moved);
    };
  };
  auto twice = [](const char* type) {
    return [type](ChunkList& c) {
      c.insert(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, type)), c[IndexOf(c, type)]);
    };
  };
  auto insertBeforeData = [](PngChunk chunk) {
    return [chunk](ChunkList& c) { c.insert(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "IDAT")), chunk); };
  };
  auto setData = [](const char* type, Bytes data) {
    return [type, data](ChunkList& c) { c[IndexOf(c, type)].data = data; };
  };
  auto lastDataByte = [](unsigned char change) {
    return [change](ChunkList& c) { c[IndexOf(c, "IDAT")].data.back() ^= change; };
  };

  struct Case {
    const char* name;
    Bytes png;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"a damaged signature", [] { Bytes p = RgbPng(); p[1] ^= 0x20; return p; }()},
      {"the signature alone", [] { Bytes p = RgbPng(); p.resize(8); return p; }()},
      // Checksums of the chunks that are read.
      {"a bad header checksum", Changed(RgbPng(), badChecksum("IHDR"))},
      {"a bad palette checksum", Changed(PalettePng(), badChecksum("PLTE"))},
      {"a bad transparency checksum", Changed(PalettePng(), badChecksum("tRNS"))},
      {"a bad image data checksum", Changed(RgbPng(), badChecksum("IDAT"))},
      {"a bad end checksum", Changed(RgbPng(), badChecksum("IEND"))},
      // Header fields, with image data of the size the fields announce.
      {"width 0", greyWith([](HandMade& m) { m.width = 0; m.rows = Rows(5, 0); })},
      {"height 0", greyWith([](HandMade& m) { m.height = 0; m.rows = {}; })},
      {"width 2^31", greyWith([](HandMade& m) { m.width = 0x80000000u; })},
      {"height 2^31", greyWith([](HandMade& m) { m.height = 0x80000000u; })},
      {"colour type 1", greyWith([](HandMade& m) { m.colourType = 1; })},
      {"colour type 5", greyWith([](HandMade& m) { m.colourType = 5; })},
      {"colour type 7", greyWith([](HandMade& m) { m.colourType = 7; })},
      {"grey of 3 bits", greyWith([](HandMade& m) { m.depth = 3; m.rows = Rows(5, 3); })},
      {"grey of 32 bits", greyWith([](HandMade& m) { m.depth = 32; m.rows = Rows(5, 28); })},
      {"palette of 16 bits", greyWith([](HandMade& m) { m.colourType = 3; m.depth = 16; m.rows = Rows(5, 14); })},
      {"RGB of 4 bits", greyWith([](HandMade& m) { m.colourType = 2; m.depth = 4; m.rows = Rows(5, 11); })},
      {"grey and alpha of 2 bits", greyWith([](HandMade& m) { m.colourType = 4; m.depth = 2; m.rows = Rows(5, 4); })},
      {"compression method 1", greyWith([](HandMade& m) { m.compression = 1; })},
      {"filter method 1", greyWith([](HandMade& m) { m.filter = 1; })},
      {"interlace method 2", greyWith([](HandMade& m) { m.interlace = 2; })},
      {"a header of 14 bytes", Changed(RgbPng(), [](ChunkList& c) { c[0].data.push_back(0); })},
      {"a chunk before the header", Changed(RgbPng(), [](ChunkList& c) { c.insert(c.begin(), {"tEXt", {'a', 0}}); })},
      {"a second header", Changed(RgbPng(), insertBeforeData({"IHDR", ChunksOf(RgbPng())[0].data}))},
      // The palette.
      {"a palette image without a palette",
       Changed(PalettePng(), [](ChunkList& c) {
         c.erase(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "tRNS")));
         c.erase(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "PLTE")));
       })},
      {"an empty palette", Changed(PalettePng(), setData("PLTE", {}))},
      {"a palette of 257 entries", Changed(PalettePng(), setData("PLTE", Bytes(3 * 257, 1)))},
      {"a palette of 28 bytes", Changed(PalettePng(), setData("PLTE", Bytes(28, 1)))},
      {"a palette behind the image data", Changed(RgbPng(), [](ChunkList& c) {
         c.insert(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "IDAT")) + 1, {"PLTE", Bytes(6, 1)});
       })},
      {"two palettes", Changed(PalettePng(), twice("PLTE"))},
      {"a palette in a grey image", Changed(GreyKeyedPng(), insertBeforeData({"PLTE", Bytes(6, 1)}))},
      // The transparency chunk.
      {"a grey key of 1 byte", Changed(GreyKeyedPng(), setData("tRNS", {7}))},
      {"a grey key of 4 bytes", Changed(GreyKeyedPng(), setData("tRNS", {0, 7, 0, 7}))},
      {"an RGB key of 2 bytes", Changed(RgbPng(), insertBeforeData({"tRNS", {0, 7}}))},
      {"transparency in an RGBA image", Changed(InterlacedPng(), insertBeforeData({"tRNS", {0, 7, 0, 7, 0, 7}}))},
      {"more alphas than palette entries", Changed(PalettePng(), setData("tRNS", Bytes(10, 0)))},
      {"transparency before the palette", Changed(PalettePng(), [](ChunkList& c) {
         std::swap(c[IndexOf(c, "PLTE")], c[IndexOf(c, "tRNS")]);
       })},
      {"transparency behind the image data", Changed(GreyKeyedPng(), moveBehindData("tRNS"))},
      {"two transparency chunks", Changed(GreyKeyedPng(), twice("tRNS"))},
      // The image data.
      {"no image data", Changed(RgbPng(), [](ChunkList& c) {
         c.erase(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "IDAT")));
       })},
      // The whole zlib stream, another chunk, and more image data (empty,
      // which would be harmless where it belongs).
      {"image data split by another chunk", Changed(RgbPng(), [](ChunkList& c) {
         const auto behindData = c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "IDAT")) + 1;
         c.insert(behindData, {{"tEXt", {'a', 0}}, {"IDAT", {}}});
       })},
      {"filter type 5", greyWith([](HandMade& m) { m.rows = Rows(5, 7, 5); })},
      {"a row too few", greyWith([](HandMade& m) { m.rows = Rows(4, 7); })},
      {"a byte too few", greyWith([](HandMade& m) { m.rows.pop_back(); })},
      {"a byte too many", greyWith([](HandMade& m) { m.rows.push_back(0); })},
      {"a row too many", greyWith([](HandMade& m) { m.rows = Rows(6, 7); })},
      {"a byte behind the zlib stream", greyWith([](HandMade& m) { m.afterStream = {0}; })},
      {"a chunk of image data behind the zlib stream", Changed(greyWith([](HandMade&) {}), [](ChunkList& c) {
         c.insert(c.begin() + static_cast<std::ptrdiff_t>(IndexOf(c, "IDAT")) + 1, {"IDAT", {0, 0, 0, 0}});
       })},
      {"a zlib stream without its checksum", Changed(RgbPng(), [](ChunkList& c) {
         c[IndexOf(c, "IDAT")].data.resize(c[IndexOf(c, "IDAT")].data.size() - 4);
       })},
      {"a bad zlib checksum", Changed(RgbPng(), lastDataByte(0x01))},
      {"a bad zlib header", Changed(RgbPng(), [](ChunkList& c) { c[IndexOf(c, "IDAT")].data[0] ^= 0x10; })},
      {"interlaced data read as one pass", Changed(InterlacedPng(), [](ChunkList& c) { c[0].data[12] = 0; })},
      {"one-pass data read as interlaced", Changed(RgbPng(), [](ChunkList& c) { c[0].data[12] = 1; })},
      {"interlaced data a row short", [&] {
         // 3 x 3 grey: passes 2 and 3 are empty, 1 and 4 a row of one
         // pixel, 5 a row of two, 6 two rows of one, 7 a row of three.
         HandMade m;
         m.width = m.height = 3;
         m.interlace = 1;
         m.rows = {0, 1, 0, 2, 0, 3, 4, 0, 5, 0, 6, 0, 7, 8, 9};
         const Bytes good = m.Png();
         EXPECT_TRUE(DecodeRgbaPng(good.data(), good.size(), 8192).has_value());
         m.rows.resize(m.rows.size() - 4);
         return m.Png();
       }()},
      // The end and the chunk list.
      {"no end chunk", Changed(RgbPng(), [](ChunkList& c) { c.pop_back(); })},
      {"an end chunk with data", Changed(RgbPng(), setData("IEND", {0}))},
      {"an unknown critical chunk", Changed(RgbPng(), insertBeforeData({"ABCD", {1, 2}}))},
      {"a chunk type that is not letters", Changed(RgbPng(), insertBeforeData({"ab1d", {1, 2}}))},
      {"a chunk longer than 2^31 - 1 bytes", [&] {
         Bytes p = Changed(RgbPng(), insertBeforeData({"abcd", {}}));
         const std::size_t at = 8 + 25;  // the inserted chunk, behind the header
         p[at] = 0x80;
         return p;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.png);
  }

  // Cut short anywhere, a PNG is refused.
  const Bytes whole = WithDataInPieces(PalettePng());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "the first " << length << " bytes");
    ExpectRefused(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
  }
}

// What a decoder may pass over: ancillary chunks are never read, so their
// damage does not matter; bytes after the end chunk neither. The picture is
// what the PNG without them gives.
TEST(DecodeRgbaPng, SkipsWhatItNeedNotRead) {
  const Bytes plain = PalettePng();
  const auto expected = DecodeRgbaPng(plain.data(), plain.size(), 8192);
  ASSERT_TRUE(expected.has_value());
  const Bytes samples(expected->rgba.get(), expected->rgba.get() + 7 * 5 * 4);

  auto insert = [&plain](std::size_t at, PngChunk chunk) {
    return Changed(plain, [at, chunk](ChunkList& c) { c.insert(c.begin() + static_cast<std::ptrdiff_t>(at), chunk); });
  };
  struct Case {
    const char* name;
    Bytes png;
  };
  const Case cases[] = {
      {"an unknown chunk with a bad checksum", insert(1, {"prVt", {1, 2, 3}, true})},
      {"a text chunk with a bad checksum", insert(1, {"tEXt", {'a', 0, 'b'}, true})},
      {"a compressed text chunk that does not inflate", insert(1, {"zTXt", {'a', 0, 0, 1, 2, 3}})},
      {"a gamma chunk of the wrong length", insert(1, {"gAMA", {1}})},
      {"a colour profile that does not inflate", insert(1, {"iCCP", {'a', 0, 0, 0x78, 0x01, 0xFF}})},
      {"ancillary chunks behind the image data", insert(4, {"tIME", {1}})},
      {"bytes after the end chunk", [&plain] { Bytes p = plain; p.insert(p.end(), {1, 2, 3}); return p; }()},
      {"image data in pieces", WithDataInPieces(plain)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ours = DecodeRgbaPng(c.png.data(), c.png.size(), 8192);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(Bytes(ours->rgba.get(), ours->rgba.get() + samples.size()), samples);
  }

  // The palette of an RGB image only suggests colours: the pixels keep
  // theirs.
  const Bytes rgb = RgbPng();
  const Bytes suggested = Changed(rgb, [](ChunkList& c) { c.insert(c.begin() + 1, {"PLTE", Bytes(6, 200)}); });
  ExpectTheCodecsSamples(suggested, 7, 5);
}

// A side beyond the bound refuses the PNG; the bound itself is fine.
TEST(DecodeRgbaPng, RefusesSidesBeyondTheBound) {
  HandMade made;
  made.rows = Rows(5, 7);
  const Bytes png = made.Png();
  EXPECT_TRUE(DecodeRgbaPng(png.data(), png.size(), 7).has_value());
  EXPECT_FALSE(DecodeRgbaPng(png.data(), png.size(), 6).has_value());
  EXPECT_FALSE(DecodeRgbaPng(png.data(), png.size(), 4).has_value());
}

// The process's peak resident memory since it was last reset, in
// kilobytes; -1 where the system keeps no such figure for us to reset.
long ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear ? 0 : -1;
}
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Decoding takes the RGBA output and a few rows, whatever the PNG's depth:
// a 2048 x 2048 16-bit RGBA PNG inflates to 32 MB of rows, which the codec
// would hold whole next to 32 MB of 16-bit samples; here the peak grows by
// the 16 MB of RGBA output and little more.
TEST(DecodeRgbaPng, PeakMemoryIsTheOutputAndAFewRows) {
  constexpr unsigned kSide = 2048;
  HandMade made;
  made.width = made.height = kSide;
  made.colourType = 6;
  made.depth = 16;
  made.rows.assign(std::size_t{kSide} * (1 + kSide * 8), 0);
  const Bytes png = made.Png();
  made.rows = {};

  if (ResetPeak() != 0) GTEST_SKIP() << "the peak resident memory cannot be reset here";
  const long before = ResidentKilobytes();
  const auto image = DecodeRgbaPng(png.data(), png.size(), 8192);
  const long peak = PeakKilobytes();
  ASSERT_TRUE(image.has_value());
  const long outputKilobytes = long{kSide} * kSide * 4 / 1024;
  EXPECT_LT(peak - before, outputKilobytes + 4 * 1024) << "kilobytes more at the peak";
}

// The PNG with `chunks` (whole chunks, one after another) after its header.
std::vector<unsigned char> WithChunksAfterHeader(const std::vector<unsigned char>& png,
                                                 const std::vector<unsigned char>& chunks) {
  constexpr std::size_t kThroughHeader = 8 + 25;  // signature and IHDR
  std::vector<unsigned char> result(png.size() + chunks.size());
  std::memcpy(result.data(), png.data(), kThroughHeader);
  if (!chunks.empty()) std::memcpy(result.data() + kThroughHeader, chunks.data(), chunks.size());
  std::memcpy(result.data() + kThroughHeader + chunks.size(), png.data() + kThroughHeader, png.size() - kThroughHeader);
  return result;
}

// Appends a chunk of the given type and data, with its checksum.
void AddChunk(std::vector<unsigned char>& chunks, const char* type, const std::vector<unsigned char>& data) {
  unsigned char* out = nullptr;
  std::size_t size = 0;
  EXPECT_EQ(lodepng_chunk_create(&out, &size, static_cast<unsigned>(data.size()), type, data.data()), 0u);
  chunks.insert(chunks.end(), out, out + size);
  std::free(out);
}

// A colour profile chunk's data: its name, the compression method, and the
// profile of `profileBytes` bytes, compressed.
std::vector<unsigned char> ProfileData(std::size_t profileBytes) {
  const std::vector<unsigned char> profile(profileBytes, 0x42);
  unsigned char* compressed = nullptr;
  std::size_t compressedSize = 0;
  LodePNGCompressSettings settings;
  lodepng_compress_settings_init(&settings);
  EXPECT_EQ(lodepng_zlib_compress(&compressed, &compressedSize, profile.data(), profile.size(), &settings), 0u);
  constexpr unsigned char kHead[] = {'I', 'C', 'C', 0, 0};  // name, its end, compression method 0
  std::vector<unsigned char> data(sizeof kHead + compressedSize);
  std::memcpy(data.data(), kHead, sizeof kHead);
  std::memcpy(data.data() + sizeof kHead, compressed, compressedSize);
  std::free(compressed);
  return data;
}

// The PNG with `count` colour profile chunks after its header, each
// inflating to `profileBytes` bytes.
std::vector<unsigned char> WithProfiles(const std::vector<unsigned char>& png, int count, std::size_t profileBytes) {
  const std::vector<unsigned char> data = ProfileData(profileBytes);
  std::vector<unsigned char> chunks;
  for (int i = 0; i < count; ++i) AddChunk(chunks, "iCCP", data);
  return WithChunksAfterHeader(png, chunks);
}

// Colour profiles play no part: a PNG carrying them, even more and larger
// ones than the codec takes on its own (one of 17 MB; several, where the
// format allows one), decodes to the same samples as without them.
TEST(DecodeRgbaPng, IgnoresColourProfiles) {
  const Mode rgba{"rgba8", LCT_RGBA, 8};
  std::vector<unsigned char> raw(7 * 3 * 4);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i * 11);
  const std::vector<unsigned char> plain = Encode(rgba, 7, 3, raw);

  struct Case {
    int count;
    std::size_t profileBytes;
  };
  for (const Case c : {Case{1, 3000}, Case{5, 3000}, Case{1, std::size_t{17} << 20}}) {
    SCOPED_TRACE(testing::Message() << c.count << " x " << c.profileBytes);
    const std::vector<unsigned char> png = WithProfiles(plain, c.count, c.profileBytes);
    const auto ours = DecodeRgbaPng(png.data(), png.size(), 8192);
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->width, 7u);
    EXPECT_EQ(std::memcmp(ours->rgba.get(), raw.data(), raw.size()), 0);
  }
  // Damage behind the profile is still found.
  std::vector<unsigned char> damaged = WithProfiles(plain, 2, 100);
  damaged[damaged.size() - 20] ^= 0xFF;
  EXPECT_FALSE(DecodeRgbaPng(damaged.data(), damaged.size(), 8192).has_value());
}

// A profile decides nothing: a PNG with one is read exactly when the same
// PNG without it is, whatever its other chunks hold, and a damaged profile
// does not stop a PNG that is whole otherwise. (Ancillary chunks are never
// read, so a damaged one beside it does not stop it either.)
TEST(DecodeRgbaPng, ReadsAPngWithAProfileAsWithoutIt) {
  const Mode rgba{"rgba8", LCT_RGBA, 8};
  std::vector<unsigned char> raw(5 * 4 * 4);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(i * 13);
  const std::vector<unsigned char> plain = Encode(rgba, 5, 4, raw);

  std::vector<unsigned char> damagedProfile = ProfileData(300);
  damagedProfile.back() ^= 0xFF;  // the compressed profile's own checksum
  struct Case {
    const char* name;
    const char* type;  // a chunk beside the profile, if any
    std::vector<unsigned char> data;
    bool read;
  };
  const Case cases[] = {
      {"good profile alone", nullptr, {}, true},
      {"text beside it", "tEXt", {'k', 0, 'v'}, true},
      {"physical size of the wrong length", "pHYs", {0, 0, 1}, true},
      {"background of the wrong length", "bKGD", {0}, true},
  };
  for (const Case& c : cases) {
    for (const bool damaged : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (damaged ? ", damaged profile" : ""));
      std::vector<unsigned char> others;
      if (c.type != nullptr) AddChunk(others, c.type, c.data);
      std::vector<unsigned char> chunks;
      AddChunk(chunks, "iCCP", damaged ? damagedProfile : ProfileData(300));
      chunks.insert(chunks.end(), others.begin(), others.end());

      const std::vector<unsigned char> without = WithChunksAfterHeader(plain, others);
      const std::vector<unsigned char> with = WithChunksAfterHeader(plain, chunks);
      EXPECT_EQ(DecodeRgbaPng(without.data(), without.size(), 8192).has_value(), c.read);
      const auto ours = DecodeRgbaPng(with.data(), with.size(), 8192);
      ASSERT_EQ(ours.has_value(), c.read);
      if (ours) {
        EXPECT_EQ(std::memcmp(ours->rgba.get(), raw.data(), raw.size()), 0);
      }
    }
  }
}

}  // namespace
}  // namespace tessaline
