// Decoding a PNG that carries colour profiles. The decoder inflates every
// profile chunk it meets (up to 16 MB each, any number of them), so a PNG
// of a few megabytes could cost many seconds; ours never lets it see one.
// Compare BM_DecodeWithProfiles (a 32 x 32 PNG carrying 1000 profiles of
// 16 MB each, some 16 MB of input) with BM_DecodePlain (the same PNG
// without them): they should be within the cost of walking the chunk list
// and copying the input once.

#include <benchmark/benchmark.h>
#include <lodepng.h>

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

}  // namespace
}  // namespace tessaline
