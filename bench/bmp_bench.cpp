// Reading BMP files from memory against a plain copy of the same bytes.
// Compare bytes_per_second of BM_DecodeBmp24/N with BM_CopyBmp24Bytes/N, and
// of BM_DecodeBmpRle8/N with BM_CopyBmpRle8Bytes/N: the reader should stay
// within 10x of the copy. BM_CopyPixelGrid copies the decoded picture's
// grid, and BM_LoadBmp24 adds the swap into a Picture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/bmp_reader.h"
#include "core/picture.h"
#include "core/picture_loading.h"

namespace tessaline {
namespace {

using Bytes = std::vector<std::uint8_t>;

class Random {
 public:
  std::uint32_t Next() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return seed_;
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint32_t seed_ = 12345;  // fixed, so runs compare
};

void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// File header and 40-byte information header; the sizes are filled in later.
Bytes Headers(int w, int h, int bitCount, std::uint32_t compression, std::uint32_t colors) {
  Bytes b = {'B', 'M'};
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 14 + 40 + colors * 4);
  Put32(b, 40);
  Put32(b, static_cast<std::uint32_t>(w));
  Put32(b, static_cast<std::uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<std::uint32_t>(bitCount));
  Put32(b, compression);
  Put32(b, 0);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, colors);
  Put32(b, 0);
  return b;
}

void Finish(Bytes& b) {
  const auto size = static_cast<std::uint32_t>(b.size());
  for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

// Random colours: nothing for the reader to take a shortcut on.
Bytes Bmp24(int w, int h) {
  Bytes b = Headers(w, h, 24, 0, 0);
  Random random;
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  b.reserve(b.size() + stride * h);
  for (int y = 0; y < h; ++y) {
    const std::size_t rowStart = b.size();
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = random.Next();
      b.push_back(static_cast<std::uint8_t>(c));
      b.push_back(static_cast<std::uint8_t>(c >> 8));
      b.push_back(static_cast<std::uint8_t>(c >> 16));
    }
    b.resize(rowStart + stride, 0);
  }
  Finish(b);
  return b;
}

// A drawing-like picture: runs of 2 to 40 pixels of one colour mixed with
// literal stretches of 3 to 16, the way an encoder packs a paint program's
// output; every row ends with an end of line, the image with end of bitmap.
Bytes BmpRle8(int w, int h) {
  Bytes b = Headers(w, h, 8, 1, 256);
  for (std::uint32_t i = 0; i < 256; ++i) Put32(b, i * 0x010101u ^ 0x00305070u);
  Random random;
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      const int left = w - x;
      if (random.Below(3) != 0 || left < 3) {
        const int n = std::min<int>(left, 2 + static_cast<int>(random.Below(39)));
        b.push_back(static_cast<std::uint8_t>(n));
        b.push_back(static_cast<std::uint8_t>(random.Below(256)));
        x += n;
      } else {
        const int n = std::min<int>(left, 3 + static_cast<int>(random.Below(14)));
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(n));
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(random.Below(256)));
        if (n & 1) b.push_back(0);
        x += n;
      }
    }
    b.push_back(0);
    b.push_back(y + 1 == h ? 1 : 0);  // end of line; end of bitmap after the last row
  }
  Finish(b);
  return b;
}

void Dimensions(benchmark::internal::Benchmark* b) {
  b->Args({320, 240})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

template <Bytes (*Make)(int, int)>
void DecodeFile(benchmark::State& state) {
  const auto w = static_cast<int>(state.range(0));
  const auto h = static_cast<int>(state.range(1));
  const Bytes file = Make(w, h);
  for (auto _ : state) {
    BmpImage image = DecodeBmp(file);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(file.size()) * state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(w) * h * state.iterations());  // pixels
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}

template <Bytes (*Make)(int, int)>
void CopyFile(benchmark::State& state) {
  const Bytes file = Make(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    Bytes copy = file;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(file.size()) * state.iterations());
}

void BM_DecodeBmp24(benchmark::State& state) { DecodeFile<Bmp24>(state); }
void BM_CopyBmp24Bytes(benchmark::State& state) { CopyFile<Bmp24>(state); }
void BM_DecodeBmpRle8(benchmark::State& state) { DecodeFile<BmpRle8>(state); }
void BM_CopyBmpRle8Bytes(benchmark::State& state) { CopyFile<BmpRle8>(state); }
BENCHMARK(BM_DecodeBmp24)->Apply(Dimensions);
BENCHMARK(BM_CopyBmp24Bytes)->Apply(Dimensions);
BENCHMARK(BM_DecodeBmpRle8)->Apply(Dimensions);
BENCHMARK(BM_CopyBmpRle8Bytes)->Apply(Dimensions);

// Copying a grid of w x h colours: what producing the decoded picture costs
// at the least. The run-length file is much smaller than its picture, so its
// reader is better compared with this than with a copy of the file.
void BM_CopyPixelGrid(benchmark::State& state) {
  const std::vector<ColorValue> grid(static_cast<std::size_t>(state.range(0)) * state.range(1),
                                     kWhite);
  for (auto _ : state) {
    std::vector<ColorValue> copy = grid;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(grid.size() * sizeof(ColorValue)) *
                          state.iterations());
}
BENCHMARK(BM_CopyPixelGrid)->Apply(Dimensions);

// The whole load from memory: decode, then the swap into the Picture.
void BM_LoadBmp24(benchmark::State& state) {
  const auto w = static_cast<int>(state.range(0));
  const auto h = static_cast<int>(state.range(1));
  const Bytes file = Bmp24(w, h);
  Picture picture;
  for (auto _ : state) {
    LoadFromMemory(picture, file);
    benchmark::DoNotOptimize(picture.Pixels().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(file.size()) * state.iterations());
}
BENCHMARK(BM_LoadBmp24)->Apply(Dimensions);

}  // namespace
}  // namespace tessaline
