// The row-at-a-time PNG encoder: every picture decodes back to exactly its
// samples, by our decoder and by the codec's; the PNG is well formed, in
// the smallest form that keeps the samples; noise costs no more than its
// bytes without stopping the rest of a picture from compressing; memory
// running out anywhere gives the encoder's failure and nothing else; and
// the peak memory is the PNG and a few rows.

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

#include "core/failure.h"
#include "statements/png_codec.h"
#include "tests/support/address_space_limit.h"

namespace tessaline {
namespace {

using Bytes = std::vector<unsigned char>;
using Rgba = std::array<unsigned char, 4>;

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// w x h samples, each pixel given by `pixel`.
Bytes Samples(unsigned w, unsigned h, const std::function<Rgba(unsigned x, unsigned y)>& pixel) {
  Bytes rgba;
  rgba.reserve(std::size_t{w} * h * 4);
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      const Rgba p = pixel(x, y);
      rgba.insert(rgba.end(), p.begin(), p.end());
    }
  }
  return rgba;
}

// A pseudo-random number for each pixel, the same for the same pixel.
std::uint32_t Noise(unsigned x, unsigned y) {
  std::uint32_t n = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
  n ^= n >> 15;
  n *= 0x2C1B3C6Du;
  n ^= n >> 12;
  return n;
}

Rgba NoiseColour(unsigned x, unsigned y, unsigned char alpha) {
  const std::uint32_t n = Noise(x, y);
  return {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n >> 16),
          alpha};
}

Bytes Encode(const Bytes& rgba, unsigned w, unsigned h) {
  const EncodedPng png = EncodeRgbaPng(rgba.data(), w, h);
  return Bytes(png.bytes.get(), png.bytes.get() + png.size);
}

struct ChunkInfo {
  std::string type;
  std::size_t length;
};

// The PNG's chunks, after checking that it is well formed: the signature;
// every chunk whole with a good checksum; the header first, 13 bytes long,
// announcing w x h without interlacing; a palette and a transparency chunk
// only before the image data; the image data chunks one after the other,
// none empty or longer than a megabyte; the end chunk last, empty, with
// nothing after it.
std::vector<ChunkInfo> CheckedChunks(const Bytes& png, unsigned w, unsigned h) {
  static const Bytes kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<ChunkInfo> chunks;
  if (png.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), png.begin())) {
    ADD_FAILURE() << "no signature";
    return chunks;
  }
  for (std::size_t at = 8; at < png.size();) {
    if (png.size() - at < 12) {
      ADD_FAILURE() << "a cut chunk at " << at;
      return chunks;
    }
    const std::size_t length = BigEndian32(&png[at]);
    if (png.size() - at - 12 < length) {
      ADD_FAILURE() << "a chunk longer than the PNG at " << at;
      return chunks;
    }
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at) + 4,
                           png.begin() + static_cast<std::ptrdiff_t>(at) + 8);
    EXPECT_EQ(lodepng_crc32(&png[at + 4], length + 4), BigEndian32(&png[at + 8 + length])) << type << " at " << at;
    chunks.push_back({type, length});
    if (type == "IHDR") {
      EXPECT_EQ(length, 13u);
      EXPECT_EQ(BigEndian32(&png[at + 8]), w);
      EXPECT_EQ(BigEndian32(&png[at + 12]), h);
      EXPECT_EQ(png[at + 18], 0) << "compression";
      EXPECT_EQ(png[at + 19], 0) << "filtering";
      EXPECT_EQ(png[at + 20], 0) << "interlacing";
    }
    at += 12 + length;
  }
  EXPECT_GE(chunks.size(), 3u);
  if (chunks.size() < 3) return chunks;
  EXPECT_EQ(chunks.front().type, "IHDR");
  EXPECT_EQ(chunks.back().type, "IEND");
  EXPECT_EQ(chunks.back().length, 0u);
  std::size_t firstData = 0, lastData = 0;
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
    const ChunkInfo& c = chunks[i];
    if (c.type == "IDAT") {
      if (firstData == 0) firstData = i;
      lastData = i;
      EXPECT_GT(c.length, 0u);
      EXPECT_LE(c.length, std::size_t{1} << 20);
    } else {
      EXPECT_TRUE(c.type == "PLTE" || c.type == "tRNS") << c.type;
      EXPECT_EQ(firstData, 0u) << c.type << " behind the image data";
    }
  }
  EXPECT_NE(firstData, 0u) << "no image data";
  EXPECT_EQ(lastData, chunks.size() - 2) << "image data split by another chunk";
  return chunks;
}

// Both decoders give back exactly the samples.
void ExpectDecodesTo(const Bytes& png, const Bytes& rgba, unsigned w, unsigned h) {
  const auto ours = DecodeRgbaPng(png.data(), png.size(), 1u << 20);
  ASSERT_TRUE(ours.has_value()) << "our decoder refuses it";
  ASSERT_EQ(ours->width, w);
  ASSERT_EQ(ours->height, h);
  EXPECT_TRUE(std::memcmp(ours->rgba.get(), rgba.data(), rgba.size()) == 0) << "our decoder's samples differ";

  unsigned char* codec = nullptr;
  unsigned cw = 0, ch = 0;
  const unsigned error = lodepng_decode32(&codec, &cw, &ch, png.data(), png.size());
  const Bytes codecSamples(codec, codec + (error == 0 ? rgba.size() : 0));
  std::free(codec);
  ASSERT_EQ(error, 0u) << lodepng_error_text(error);
  ASSERT_EQ(cw, w);
  ASSERT_EQ(ch, h);
  EXPECT_TRUE(codecSamples == rgba) << "the codec's samples differ";
}

TEST(EncodeRgbaPng, GivesBackEverySampleInTheSmallestForm) {
  const Rgba black{0, 0, 0, 255};
  struct Case {
    const char* name;
    unsigned w, h;
    std::function<Rgba(unsigned, unsigned)> pixel;
    unsigned colourType;  // as the header has it
    unsigned depth;
  };
  const Case cases[] = {
      {"1 x 1 opaque", 1, 1, [](unsigned, unsigned) { return Rgba{9, 8, 7, 255}; }, 3, 1},
      {"1 x 1 at alpha 0", 1, 1, [](unsigned, unsigned) { return Rgba{9, 8, 7, 0}; }, 3, 1},
      // Indices of fewer than 8 bits over odd widths: rows end inside a
      // byte.
      {"2 colours, 13 wide", 13, 5,
       [](unsigned x, unsigned y) { return Rgba{static_cast<unsigned char>((x + y) % 2 * 255), 0, 0, 0}; }, 3, 1},
      {"4 colours, 7 wide", 7, 3,
       [](unsigned x, unsigned y) { return Rgba{static_cast<unsigned char>((x * y) % 4 * 60), 1, 2, 0}; }, 3, 2},
      {"5 colours, 9 wide", 9, 4,
       [](unsigned x, unsigned y) { return Rgba{static_cast<unsigned char>((x + 2 * y) % 5), 7, 7, 255}; }, 3, 4},
      {"16 colours, some of them translucent", 17, 3,
       [](unsigned x, unsigned y) {
         const auto k = static_cast<unsigned char>((x + y) % 16);
         return Rgba{k, static_cast<unsigned char>(k * 16), 3, static_cast<unsigned char>(k % 3 ? 255 : k * 8)};
       },
       3, 4},
      {"17 colours", 5, 7,
       [](unsigned x, unsigned y) { return Rgba{static_cast<unsigned char>((x * 7 + y) % 17), 0, 0, 255}; }, 3, 8},
      // What an ICON statement holds: ordinary pixels in their colours at
      // alpha 0, transparent ones black at alpha 255.
      {"256 colours at alpha 0 and opaque black", 33, 9,
       [&](unsigned x, unsigned y) {
         const unsigned k = (x + 33 * y) % 256;
         return k == 7 ? black : Rgba{static_cast<unsigned char>(k), static_cast<unsigned char>(k * 5), 0, 0};
       },
       3, 8},
      {"257 colours, opaque", 257, 3,
       [](unsigned x, unsigned) {
         return Rgba{static_cast<unsigned char>(x), static_cast<unsigned char>(x >> 8), 0, 255};
       },
       2, 8},
      {"noise, opaque", 31, 17, [](unsigned x, unsigned y) { return NoiseColour(x, y, 255); }, 2, 8},
      {"noise at alpha 0", 31, 17, [](unsigned x, unsigned y) { return NoiseColour(x, y, 0); }, 6, 8},
      {"noise at alpha 0 and opaque black", 29, 13,
       [&](unsigned x, unsigned y) { return (x + y) % 5 == 0 ? black : NoiseColour(x, y, 0); }, 6, 8},
      {"noise, other alphas", 29, 13,
       [](unsigned x, unsigned y) { return NoiseColour(x, y, static_cast<unsigned char>(Noise(y, x))); }, 6, 8},
      // A picture file's transparent pixels: one colour at alpha 0, which
      // no opaque pixel has, needs no alpha channel...
      {"opaque noise, and one colour at alpha 0", 23, 17,
       [](unsigned x, unsigned y) {
         Rgba p = NoiseColour(x, y, 255);
         if ((x * y) % 7 == 3) return Rgba{254, 255, 255, 0};
         if (p == Rgba{254, 255, 255, 255}) p[0] = 0;
         return p;
       },
       2, 8},
      // ... but only while no opaque pixel has that colour, and every
      // transparent pixel has it.
      {"opaque noise, and its last pixel's colour at alpha 0", 23, 17,
       [](unsigned x, unsigned y) {
         return (x * y) % 7 == 3 ? NoiseColour(22, 16, 0) : NoiseColour(x, y, 255);
       },
       6, 8},
      // The colours before the 257th are told apart by the palette the
      // encoder was filling: an opaque pixel of the key's colour among
      // them still rules out the key...
      {"an opaque pixel early of the colour later at alpha 0", 23, 17,
       [](unsigned x, unsigned y) {
         if (x == 1 && y == 0) return Rgba{254, 255, 255, 255};
         return y > 13 && x == 5 ? Rgba{254, 255, 255, 0} : NoiseColour(x, y, 255);
       },
       6, 8},
      // ... and so does a second colour at alpha 0 among them.
      {"two colours at alpha 0 among the first colours", 23, 17,
       [](unsigned x, unsigned y) {
         if (y == 0 && x < 2) return Rgba{static_cast<unsigned char>(x), 1, 1, 0};
         return NoiseColour(x, y, 255);
       },
       6, 8},
      {"opaque noise, and two colours at alpha 0", 23, 17,
       [](unsigned x, unsigned y) {
         if (x == 20 && y == 8) return Rgba{1, 1, 1, 0};
         return (x * y) % 7 == 3 ? Rgba{254, 255, 255, 0} : NoiseColour(x, y, 255);
       },
       6, 8},
      // A row of one pixel (its own left neighbour for no filter) and a
      // single row.
      {"1 x 10000", 1, 10000, [](unsigned x, unsigned y) { return NoiseColour(x, y, 255); }, 2, 8},
      {"10000 x 1", 10000, 1, [](unsigned x, unsigned y) { return NoiseColour(x, y, 0); }, 6, 8},
      {"10000 x 1, 4 colours", 10000, 1,
       [](unsigned x, unsigned) { return Rgba{static_cast<unsigned char>(x / 3000), 0, 0, 0}; }, 3, 2},
      // Drawn-looking: flat areas with edges, many colours.
      {"gradient bands", 300, 200,
       [](unsigned x, unsigned y) {
         return Rgba{static_cast<unsigned char>(x / 10 * 8), static_cast<unsigned char>(y / 20 * 25),
                     static_cast<unsigned char>((x + y) / 50), 255};
       },
       2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes rgba = Samples(c.w, c.h, c.pixel);
    const Bytes png = Encode(rgba, c.w, c.h);
    const auto chunks = CheckedChunks(png, c.w, c.h);
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png[25], c.colourType);
    EXPECT_EQ(png[24], c.depth);
    bool palette = false;
    for (const ChunkInfo& chunk : chunks) palette = palette || chunk.type == "PLTE";
    EXPECT_EQ(palette, c.colourType == 3);
    ExpectDecodesTo(png, rgba, c.w, c.h);
  }
}

// Rows handed out one at a time make the PNG the whole samples make; the
// encoder reads them again from the top as often as it looks the picture
// over, and rows that end before the height make no PNG.
TEST(EncodeRgbaPng, MakesTheSamePngFromRows) {
  class Rows final : public RgbaRows {
   public:
    Rows(const Bytes& rgba, unsigned w, unsigned h) : rgba_(rgba), w_(w), h_(h) {}
    void ForEachRow(const std::function<bool(const unsigned char* rgba)>& row) const override {
      ++reads;
      for (unsigned y = 0; y < h_; ++y) {
        // Each row in a buffer of its own, gone after the call.
        const Bytes copy(rgba_.begin() + std::ptrdiff_t{4} * w_ * y, rgba_.begin() + std::ptrdiff_t{4} * w_ * (y + 1));
        if (!row(copy.data())) return;
      }
    }
    mutable int reads = 0;

   private:
    const Bytes& rgba_;
    unsigned w_, h_;
  };
  struct Case {
    const char* name;
    std::function<Rgba(unsigned, unsigned)> pixel;
    int mostReads;
  };
  const Case cases[] = {
      {"a palette", [](unsigned x, unsigned y) { return Rgba{static_cast<unsigned char>((x + y) % 9), 0, 0, 255}; }, 2},
      {"RGB with a key",
       [](unsigned x, unsigned y) { return (x + y) % 11 == 0 ? Rgba{1, 2, 3, 0} : NoiseColour(x, y, 255); }, 3},
      {"RGBA", [](unsigned x, unsigned y) { return NoiseColour(x, y, 0); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes rgba = Samples(37, 29, c.pixel);
    const Rows rows(rgba, 37, 29);
    const EncodedPng png = EncodeRgbaPng(rows, 37, 29);
    EXPECT_EQ(Bytes(png.bytes.get(), png.bytes.get() + png.size), Encode(rgba, 37, 29));
    EXPECT_LE(rows.reads, c.mostReads);
    const Rows tooFew(rgba, 37, 28);
    EXPECT_THROW(EncodeRgbaPng(tooFew, 37, 29), PngEncoderFailed);
  }
}

// A side of 0, or beyond what a PNG can announce, makes no PNG.
TEST(EncodeRgbaPng, RefusesSidesNoPngCanHave) {
  const Bytes rgba(64, 0);
  const std::pair<unsigned, unsigned> sizes[] = {{0, 1}, {1, 0}, {0, 0}, {0x80000000u, 1}, {1, 0x80000000u}};
  for (const auto& [w, h] : sizes) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    try {
      EncodeRgbaPng(rgba.data(), w, h);
      ADD_FAILURE() << "a PNG was made";
    } catch (const Failure& f) {
      EXPECT_STREQ(f.what(), kPngEncoderFailed);
    }
  }
}

// Noise is stored rather than compressed for nothing: its PNG takes hardly
// more than its samples. Where a flat stretch lies between noise,
// compression comes back for it, and the PNG reads back whole across each
// change between the two.
TEST(EncodeRgbaPng, CompressesWhatPaysAndStoresTheRest) {
  constexpr unsigned kWidth = 1024;
  struct Case {
    const char* name;
    unsigned h;
    std::function<bool(unsigned, unsigned)> noise;  // which pixels are noise; the rest is flat
  };
  const Case cases[] = {
      {"noise", 1024, [](unsigned, unsigned) { return true; }},
      {"noise, flat, noise", 1536, [](unsigned, unsigned y) { return y < 512 || y >= 1024; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t noisePixels = 0;
    const Bytes rgba = Samples(kWidth, c.h, [&](unsigned x, unsigned y) {
      if (!c.noise(x, y)) return Rgba{static_cast<unsigned char>(y / 64), 40, 50, 0};
      ++noisePixels;
      return NoiseColour(x, y, 0);
    });
    const Bytes png = Encode(rgba, kWidth, c.h);
    CheckedChunks(png, kWidth, c.h);
    ExpectDecodesTo(png, rgba, kWidth, c.h);
    const std::size_t noiseBytes = 4 * noisePixels;
    const std::size_t flatBytes = rgba.size() - noiseBytes;
    EXPECT_LT(png.size(), noiseBytes + noiseBytes / 100 + flatBytes / 20 + 4096);
  }
}

// Wherever memory runs out (the PNG's buffer, the deflater's state, the
// rows, the buffer of compressed data), the encoder throws its failure and
// hands back nothing; with enough, it makes the whole PNG. A picture of
// noise, so that the PNG's buffer grows the whole way.
TEST(EncodeRgbaPng, RunningOutOfMemoryAnywhereGivesItsFailure) {
  if (!test::kAddressSpaceLimitsWork) GTEST_SKIP() << "the address sanitizer takes over allocation failures";
  constexpr unsigned kSide = 512;
  const Bytes rgba = Samples(kSide, kSide, [](unsigned x, unsigned y) { return NoiseColour(x, y, 0); });
  enum class Outcome { kPng, kFailure, kOtherFailure, kOtherThrow };
  int failures = 0;
  bool whole = false;
  for (std::size_t headroom = 0; !whole && headroom < (std::size_t{8} << 20); headroom += 64 << 10) {
    Outcome outcome = Outcome::kOtherThrow;
    EncodedPng png;
    bool limited = false;
    {
      // Nothing but the encoder allocates while the limit holds.
      const test::AddressSpaceLimit limit(headroom);
      limited = limit.Active();
      try {
        png = EncodeRgbaPng(rgba.data(), kSide, kSide);
        outcome = Outcome::kPng;
      } catch (const Failure& f) {
        outcome = std::strcmp(f.what(), kPngEncoderFailed) == 0 ? Outcome::kFailure : Outcome::kOtherFailure;
      } catch (...) {
      }
    }
    ASSERT_TRUE(limited) << "the address space could not be limited";
    SCOPED_TRACE(testing::Message() << headroom / 1024 << " KiB");
    ASSERT_TRUE(outcome == Outcome::kPng || outcome == Outcome::kFailure) << "another failure";
    if (outcome == Outcome::kFailure) {
      ++failures;
      EXPECT_EQ(png.bytes, nullptr);
    } else {
      whole = true;
      ExpectDecodesTo(Bytes(png.bytes.get(), png.bytes.get() + png.size), rgba, kSide, kSide);
    }
  }
  EXPECT_TRUE(whole) << "no limit was enough";
  EXPECT_GT(failures, 4) << "memory ran out at too few limits to tell";
}

// The process's peak resident memory since it was last reset, in
// kilobytes; -1 where the system keeps no such figure for us to reset.
long ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear ? 0 : -1;
}
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// Encoding holds the PNG and a few rows, never a second picture: a
// 2048 x 2048 picture of many colours at alpha 0 (16 MB of samples,
// filtered rows of as much) that compresses well leaves the peak a few
// megabytes above where it was.
TEST(EncodeRgbaPng, PeakMemoryIsThePngAndAFewRows) {
  constexpr unsigned kSide = 2048;
  const Bytes rgba = Samples(kSide, kSide, [](unsigned x, unsigned y) {
    return Rgba{static_cast<unsigned char>(x), static_cast<unsigned char>(y), static_cast<unsigned char>(x / 8 + y / 8),
                0};
  });
  if (ResetPeak() != 0) GTEST_SKIP() << "the peak resident memory cannot be reset here";
  const long before = StatusKilobytes("VmRSS:");
  const EncodedPng png = EncodeRgbaPng(rgba.data(), kSide, kSide);
  const long peak = StatusKilobytes("VmHWM:");
  EXPECT_LT(png.size, std::size_t{2} << 20);
  EXPECT_LT(peak - before, 4 * 1024) << "kilobytes more at the peak";
}

}  // namespace
}  // namespace tessaline
