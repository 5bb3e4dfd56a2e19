// The ICON writer and reader against the PNG encoding and decoding of the
// same image alone (the writer's own encoder; the codec's decoding). What
// the statement adds (the RGBA buffer, the hexadecimal digits, reading them
// back, writing the pixels) should cost at most 30% on top of them: compare
// BM_WriteIcon with BM_EncodePng and BM_ReadIcon with BM_DecodePng at the
// same size and kind of picture.
//
// Arguments: width, height, and the kind of picture: 0 random colours (the
// PNG barely compresses, so the statement is long), 1 a drawn-looking one of
// a few flat colours (the PNG is small and the codec fast).

#include <benchmark/benchmark.h>
#include <lodepng.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "statements/editor_model.h"
#include "statements/icon_reader.h"
#include "statements/icon_writer.h"
#include "statements/png_codec.h"

namespace tessaline {
namespace {

Picture PictureFor(const benchmark::State& state) {
  const auto w = static_cast<int>(state.range(0));
  const auto h = static_cast<int>(state.range(1));
  return state.range(2) == 0 ? bench::RandomPicture(w, h) : bench::FlatPicture(w, h);
}

// The RGBA buffer the writer hands the encoder.
std::vector<unsigned char> RgbaOf(const Picture& picture) {
  std::vector<unsigned char> rgba;
  for (const ColorValue c : picture.Pixels()) {
    const ColorValue v = c == TransparentMarker ? 0xFF000000u : c;
    for (int shift = 0; shift < 32; shift += 8) rgba.push_back(static_cast<unsigned char>(v >> shift));
  }
  return rgba;
}

void Cases(benchmark::internal::Benchmark* b) {
  for (const int flat : {0, 1}) b->Args({320, 240, flat})->Args({1024, 1024, flat});
  b->Unit(benchmark::kMillisecond);
}

void BM_WriteIcon(benchmark::State& state) {
  const Picture picture = PictureFor(state);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = WriteIconStatement(picture, TransparentMarker);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["text_bytes"] = static_cast<double>(size);
  state.SetItemsProcessed(static_cast<std::int64_t>(picture.Pixels().size()) * state.iterations());
}
BENCHMARK(BM_WriteIcon)->Apply(Cases);

void BM_EncodePng(benchmark::State& state) {
  const Picture picture = PictureFor(state);
  const std::vector<unsigned char> rgba = RgbaOf(picture);
  for (auto _ : state) {
    const EncodedPng png = EncodeRgbaPng(rgba.data(), static_cast<unsigned>(picture.GetWidth()),
                                         static_cast<unsigned>(picture.GetHeight()));
    benchmark::DoNotOptimize(png.bytes.get());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(picture.Pixels().size()) * state.iterations());
}
BENCHMARK(BM_EncodePng)->Apply(Cases);

void BM_ReadIcon(benchmark::State& state) {
  const Picture picture = PictureFor(state);
  const std::string text = WriteIconStatement(picture, TransparentMarker);
  EditorModel editor;
  editor.SetWidthText(std::to_string(picture.GetWidth()));
  editor.SetHeightText(std::to_string(picture.GetHeight()));
  for (auto _ : state) {
    if (!ReadIconStatement(text, editor).pictureRead) state.SkipWithError("statement not read");
    benchmark::DoNotOptimize(editor.GetPicture().Pixels().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(picture.Pixels().size()) * state.iterations());
}
BENCHMARK(BM_ReadIcon)->Apply(Cases);

void BM_DecodePng(benchmark::State& state) {
  const Picture picture = PictureFor(state);
  const std::vector<unsigned char> rgba = RgbaOf(picture);
  unsigned char* png = nullptr;
  std::size_t size = 0;
  lodepng_encode32(&png, &size, rgba.data(), static_cast<unsigned>(picture.GetWidth()),
                   static_cast<unsigned>(picture.GetHeight()));
  for (auto _ : state) {
    unsigned char* pixels = nullptr;
    unsigned w = 0;
    unsigned h = 0;
    lodepng_decode_memory(&pixels, &w, &h, png, size, LCT_RGBA, 8);
    benchmark::DoNotOptimize(pixels);
    std::free(pixels);
  }
  std::free(png);
  state.SetItemsProcessed(static_cast<std::int64_t>(picture.Pixels().size()) * state.iterations());
}
BENCHMARK(BM_DecodePng)->Apply(Cases);

}  // namespace
}  // namespace tessaline
