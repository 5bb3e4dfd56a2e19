// The sprite of frames and layers and its layered file.
//
// BM_SpriteFile{Open,Save}/S/F/L: an S x S sprite of F frames and L
// layers, each cel a pixel-art picture (bands of a few colours, a third of
// it transparent, different in each cel), read from or written to the
// layered file's bytes in memory. Targets: 512 x 512 with 64 frames and 8
// layers opens in 0.5 s and saves in 1 s.
// BM_SpriteCompose/S/L: one frame of an S x S sprite with L layers
// composed into its picture, as a frame change does. The target for a
// frame change at 1024 x 1024 with 8 layers is 30 ms to the repainted view.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_pictures.h"
#include "core/sprite.h"
#include "statements/ase_file.h"

namespace tessaline {
namespace {

// A cel of bands that moves with the frame and the layer, a third of it
// transparent in every layer.
Picture CelPicture(int side, int frame, int layer) { return bench::SpriteCelPicture(side, frame, layer, false); }

Sprite MakeSprite(int side, int frames, int layers) {
  Sprite sprite(side, side);
  for (int f = 1; f < frames; ++f) sprite.InsertFrame(f);
  for (int l = 1; l < layers; ++l) sprite.InsertLayer(l, {});
  for (int f = 0; f < frames; ++f)
    for (int l = 0; l < layers; ++l) sprite.SetCel(f, l, CelPicture(side, f, l));
  return sprite;
}

void BM_SpriteFileSave(benchmark::State& state) {
  const Sprite sprite = MakeSprite(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                   static_cast<int>(state.range(2)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> file = WriteAseFile(sprite, {}, TransparentMarker);
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_kb"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_SpriteFileSave)->Args({320, 4, 2})->Args({512, 64, 8})->Unit(benchmark::kMillisecond);

void BM_SpriteFileOpen(benchmark::State& state) {
  const std::vector<std::uint8_t> file =
      WriteAseFile(MakeSprite(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                              static_cast<int>(state.range(2))),
                   {}, TransparentMarker);
  for (auto _ : state) {
    const AseDocument document = ReadAseFile(file);
    benchmark::DoNotOptimize(document.sprite.FrameCount());
  }
}
BENCHMARK(BM_SpriteFileOpen)->Args({320, 4, 2})->Args({512, 64, 8})->Unit(benchmark::kMillisecond);

void BM_SpriteCompose(benchmark::State& state) {
  const Sprite sprite = MakeSprite(static_cast<int>(state.range(0)), 2, static_cast<int>(state.range(1)));
  int frame = 0;
  for (auto _ : state) {
    const Picture picture = sprite.ComposeFrame(frame, TransparentMarker);
    benchmark::DoNotOptimize(picture.Pixels().data());
    frame ^= 1;
  }
}
BENCHMARK(BM_SpriteCompose)->Args({320, 2})->Args({1024, 1})->Args({1024, 8})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
