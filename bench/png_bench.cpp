// PNG decoding.
//
// Colour profiles: the codec inflates every profile chunk it meets (up to
// 16 MB each, any number of them), so a PNG of a few megabytes could cost
// many seconds; our decoder never reads one. Compare BM_DecodeWithProfiles
// (a 32 x 32 PNG carrying 1000 profiles of 16 MB each, some 16 MB of input)
// with BM_DecodePlain (the same PNG without them): they should be within
// the cost of walking the chunk list once.
//
// Speed against the codec: BM_DecodeLarge decodes a 4096 x 4096 RGBA PNG of
// 8 and of 16 bits a sample (a photograph-like picture: smooth gradients
// with noise, filtered as the codec's encoder chooses) with our row decoder
// (codec:0) and with the codec's own decoding to 8-bit RGBA (codec:1), from
// the same bytes to the same samples. Ours holds the RGBA output and two
// rows; the codec all the inflated rows and the whole raw image besides.

#include <benchmark/benchmark.h>
#include <lodepng.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "statements/png_codec.h"

namespace tessaline {
namespace {

std::vector<unsigned char> PlainPng() {
  std::vector<unsigned char> rgba(32 * 32 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>(i * 7);
  const EncodedPng png = EncodeRgbaPng(rgba.data(), 32, 32);
  return {png.bytes.get(), png.bytes.get() + png.size};
}

std::vector<unsigned char> WithProfiles(const std::vector<unsigned char>& png, int count) {
  const std::vector<unsigned char> profile(std::size_t{16} << 20, 0);
  unsigned char* compressed = nullptr;
  std::size_t compressedSize = 0;
  LodePNGCompressSettings settings;
  lodepng_compress_settings_init(&settings);
  lodepng_zlib_compress(&compressed, &compressedSize, profile.data(), profile.size(), &settings);
  std::vector<unsigned char> data = {'I', 'C', 'C', 0, 0};
  data.insert(data.end(), compressed, compressed + compressedSize);
  std::free(compressed);
  unsigned char* chunks = nullptr;
  std::size_t chunksSize = 0;
  for (int i = 0; i < count; ++i)
    lodepng_chunk_create(&chunks, &chunksSize, static_cast<unsigned>(data.size()), "iCCP", data.data());
  constexpr std::size_t kThroughHeader = 8 + 25;
  std::vector<unsigned char> out(png.size() + chunksSize);
  std::memcpy(out.data(), png.data(), kThroughHeader);
  std::memcpy(out.data() + kThroughHeader, chunks, chunksSize);
  std::memcpy(out.data() + kThroughHeader + chunksSize, png.data() + kThroughHeader, png.size() - kThroughHeader);
  std::free(chunks);
  return out;
}

void Decode(benchmark::State& state, const std::vector<unsigned char>& png) {
  for (auto _ : state) {
    auto image = DecodeRgbaPng(png.data(), png.size(), 8192);
    if (!image) state.SkipWithError("not decoded");
    benchmark::DoNotOptimize(image);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * png.size()));
}

void BM_DecodePlain(benchmark::State& state) { Decode(state, PlainPng()); }
BENCHMARK(BM_DecodePlain)->Unit(benchmark::kMillisecond);

void BM_DecodeWithProfiles(benchmark::State& state) { Decode(state, WithProfiles(PlainPng(), 1000)); }
BENCHMARK(BM_DecodeWithProfiles)->Unit(benchmark::kMillisecond);

constexpr unsigned kLargeSide = 4096;

// A kLargeSide-square RGBA PNG of `bits` (8 or 16) a sample: gradients
// across the picture, a little noise on every sample, and an opaque alpha
// with a transparent band.
std::vector<unsigned char> LargePng(unsigned bits) {
  const unsigned bytes = bits / 8;
  std::vector<unsigned char> raw(std::size_t{kLargeSide} * kLargeSide * 4 * bytes);
  std::uint32_t seed = 12345;
  unsigned char* p = raw.data();
  for (unsigned y = 0; y < kLargeSide; ++y) {
    for (unsigned x = 0; x < kLargeSide; ++x) {
      seed ^= seed << 13;
      seed ^= seed >> 17;
      seed ^= seed << 5;
      const unsigned samples[4] = {(x * 255 / kLargeSide) << 8, (y * 255 / kLargeSide) << 8,
                                   ((x + y) * 127 / kLargeSide) << 8, y / 64 % 16 == 3 ? 0u : 0xFFFFu};
      for (unsigned c = 0; c < 4; ++c) {
        const unsigned noise = c < 3 ? (seed >> (8 * c)) % 1024 : 0;  // a few levels of 8-bit noise
        const unsigned v = samples[c] + noise > 0xFFFF ? 0xFFFF : samples[c] + noise;
        if (bytes == 2) *p++ = static_cast<unsigned char>(v >> 8);
        *p++ = static_cast<unsigned char>(bytes == 2 ? v : v >> 8);
      }
    }
  }
  LodePNGState state;
  lodepng_state_init(&state);
  state.encoder.auto_convert = 0;
  state.info_raw.bitdepth = state.info_png.color.bitdepth = bits;
  state.encoder.zlibsettings.windowsize = 2048;  // the PNG quicker to make; decoding is what is measured
  unsigned char* out = nullptr;
  std::size_t size = 0;
  lodepng_encode(&out, &size, raw.data(), kLargeSide, kLargeSide, &state);
  lodepng_state_cleanup(&state);
  std::vector<unsigned char> png(out, out + size);
  std::free(out);
  return png;
}

const std::vector<unsigned char>& LargePngOf(unsigned bits) {
  static const std::vector<unsigned char> eight = LargePng(8);
  static const std::vector<unsigned char> sixteen = LargePng(16);
  return bits == 16 ? sixteen : eight;
}

void BM_DecodeLarge(benchmark::State& state) {
  const auto& png = LargePngOf(static_cast<unsigned>(state.range(0)));
  const bool codec = state.range(1) != 0;
  for (auto _ : state) {
    if (codec) {
      unsigned char* rgba = nullptr;
      unsigned w = 0, h = 0;
      if (lodepng_decode32(&rgba, &w, &h, png.data(), png.size()) != 0) state.SkipWithError("not decoded");
      benchmark::DoNotOptimize(rgba);
      std::free(rgba);
    } else {
      auto image = DecodeRgbaPng(png.data(), png.size(), 8192);
      if (!image) state.SkipWithError("not decoded");
      benchmark::DoNotOptimize(image);
    }
  }
  state.counters["png_MB"] = static_cast<double>(png.size()) / 1e6;
}
BENCHMARK(BM_DecodeLarge)
    ->ArgNames({"bits", "codec"})
    ->ArgsProduct({{8, 16}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

}  // namespace
}  // namespace tessaline
