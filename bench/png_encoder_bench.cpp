// PNG encoding: our row-at-a-time encoder (EncodeRgbaPng) against the PNG
// codec's lodepng_encode32 on the same 4096 x 4096 RGBA samples. Compare
// BM_EncodeLarge with codec:0 (ours) and codec:1 (the codec) at the same
// picture and form; png_MB is the size of the PNG each makes.
//
// picture: 0 random colours (nothing to compress: the worst case for time);
// 1 random colours as a statement gives them back, five bits a channel
// (what `tessaline-cli image -o x.png` of a statement of noise encodes);
// 2 the flat bands of an icon (bench::FlatPicture); 3 a photograph-like
// picture (smooth gradients with a little noise on every sample).
// form: 0 the samples of a picture file (alpha 255, the transparent colour
// at alpha 0: EncodePng's input), 1 those of the ICON statement (ordinary
// pixels at alpha 0, the transparent colour black at alpha 255).

#include <benchmark/benchmark.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/bench_pictures.h"
#include "core/calc_color.h"
#include "statements/icon_writer.h"
#include "statements/png_codec.h"

namespace tessaline {
namespace {

constexpr int kSide = 4096;

std::vector<unsigned char> FileRgba(const Picture& picture) {
  std::vector<unsigned char> rgba;
  rgba.reserve(picture.Pixels().size() * 4);
  for (const ColorValue c : picture.Pixels()) {
    rgba.insert(rgba.end(), {RedOf(c), GreenOf(c), BlueOf(c),
                             static_cast<unsigned char>(c == TransparentMarker ? 0 : 255)});
  }
  return rgba;
}

Picture CalculatorColours(Picture picture) {
  std::vector<ColorValue> pixels(picture.Pixels().begin(), picture.Pixels().end());
  for (ColorValue& c : pixels) c = CalcColorToColor(ColorToCalcColor(c, TransparentMarker));
  picture.Replace(picture.GetWidth(), picture.GetHeight(), std::move(pixels));
  return picture;
}

Picture PhotoLike() {
  std::vector<ColorValue> pixels(std::size_t{kSide} * kSide);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    const auto x = static_cast<unsigned>(i % kSide);
    const auto y = static_cast<unsigned>(i / kSide);
    const unsigned channels[3] = {x * 255 / kSide, y * 255 / kSide, (x + y) * 127 / kSide};
    std::uint8_t rgb[3];
    for (unsigned c = 0; c < 3; ++c)
      rgb[c] = static_cast<std::uint8_t>(std::min(255u, channels[c] + (seed >> (8 * c)) % 4));
    pixels[i] = RgbToColor(rgb[0], rgb[1], rgb[2]);
  }
  Picture picture;
  picture.Replace(kSide, kSide, std::move(pixels));
  return picture;
}

const std::vector<unsigned char>& Samples(std::int64_t kind, bool icon) {
  static const Picture pictures[4] = {bench::RandomPicture(kSide, kSide),
                                      CalculatorColours(bench::RandomPicture(kSide, kSide)),
                                      bench::FlatPicture(kSide, kSide), PhotoLike()};
  static const std::vector<unsigned char> samples[4][2] = {
      {FileRgba(pictures[0]), IconRgba(pictures[0], TransparentMarker)},
      {FileRgba(pictures[1]), IconRgba(pictures[1], TransparentMarker)},
      {FileRgba(pictures[2]), IconRgba(pictures[2], TransparentMarker)},
      {FileRgba(pictures[3]), IconRgba(pictures[3], TransparentMarker)},
  };
  return samples[kind][icon];
}

void BM_EncodeLarge(benchmark::State& state) {
  const auto& rgba = Samples(state.range(0), state.range(1) != 0);
  const bool codec = state.range(2) != 0;
  std::size_t size = 0;
  for (auto _ : state) {
    if (codec) {
      unsigned char* png = nullptr;
      if (lodepng_encode32(&png, &size, rgba.data(), kSide, kSide) != 0) state.SkipWithError("not encoded");
      benchmark::DoNotOptimize(png);
      std::free(png);
    } else {
      const EncodedPng png = EncodeRgbaPng(rgba.data(), kSide, kSide);
      size = png.size;
      benchmark::DoNotOptimize(png.bytes.get());
    }
  }
  state.counters["png_MB"] = static_cast<double>(size) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(rgba.size()) * state.iterations());
}
BENCHMARK(BM_EncodeLarge)
    ->ArgNames({"picture", "form", "codec"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tessaline
