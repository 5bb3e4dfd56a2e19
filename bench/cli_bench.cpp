// Where tessaline-cli's time goes on `dimgrob` of a 4096 x 4096 PNG: the
// PNG decode alone, the decode with the conversion into a Picture, the
// statement writing, and the whole conversion in memory (file reading and
// the write to standard output left out). Two pictures: few colours in
// large blocks (a typical sprite sheet, compresses well) and random colours
// (the codec's worst case).
//
// Then the converter's own way, the statements written while the rows are
// read from the file's bytes, for those pictures as PNG and as 24-bit BMP:
// `dimgrob` in pieces to a sink that drops them (BM_CliDimgrobInMemory is
// the whole-picture way it replaced), and `icon`'s PNG from the rows.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "bench/bench_pictures.h"
#include "statements/image_files.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "statements/png_codec.h"

namespace tessaline {
namespace {

Picture MakePicture(bool random) {
  constexpr int kSide = 4096;
  Picture picture = random ? bench::RandomPicture(kSide, kSide) : Picture();
  if (!random) {
    std::vector<ColorValue> pixels(std::size_t{kSide} * kSide);
    const ColorValue palette[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x808080};
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        pixels[std::size_t(y) * kSide + x] = palette[(x / 64 * 37 + y / 64 * 91) % 7];
    picture.Replace(kSide, kSide, std::move(pixels));
  }
  return picture;
}

const std::vector<std::uint8_t>& Png(bool random) {
  static const std::vector<std::uint8_t> blocks = EncodePng(MakePicture(false));
  static const std::vector<std::uint8_t> noise = EncodePng(MakePicture(true));
  return random ? noise : blocks;
}

const std::vector<std::uint8_t>& Bmp(bool random) {
  static const std::vector<std::uint8_t> blocks = EncodeBmp24(MakePicture(false));
  static const std::vector<std::uint8_t> noise = EncodeBmp24(MakePicture(true));
  return random ? noise : blocks;
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
}

void FileCases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"random", "bmp"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(3);
}

// The input file's bytes, made on first use, before the timing.
const std::vector<std::uint8_t>& Input(const benchmark::State& state) {
  const bool random = state.range(0) != 0;
  return state.range(1) != 0 ? Bmp(random) : Png(random);
}

void BM_CliPngDecode(benchmark::State& state) {
  const auto& png = Png(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeRgbaPng(png.data(), png.size(), Picture::kMaxSide));
}
BENCHMARK(BM_CliPngDecode)->Apply(Cases);

void BM_CliDecodeImage(benchmark::State& state) {
  const auto& png = Png(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeImage(png, TransparentMarker));
}
BENCHMARK(BM_CliDecodeImage)->Apply(Cases);

void BM_CliWriteStatement(benchmark::State& state) {
  const auto image = DecodeImage(Png(state.range(0) != 0), TransparentMarker);
  for (auto _ : state) {
    const auto lines = WriteDimgrobStatement("4096", "4096", image.picture, image.transparentColor);
    benchmark::DoNotOptimize(lines.Text().data());
  }
}
BENCHMARK(BM_CliWriteStatement)->Apply(Cases);

void BM_CliDimgrobInMemory(benchmark::State& state) {
  const auto& png = Png(state.range(0) != 0);
  for (auto _ : state) {
    const auto image = DecodeImage(png, TransparentMarker);
    const auto lines = WriteDimgrobStatement("4096", "4096", image.picture, image.transparentColor);
    benchmark::DoNotOptimize(lines.Text().data());
  }
}
BENCHMARK(BM_CliDimgrobInMemory)->Apply(Cases);

void BM_CliDimgrobRows(benchmark::State& state) {
  const auto& input = Input(state);
  for (auto _ : state) {
    const auto rows = OpenImageRows(input, TransparentMarker);
    std::size_t written = 0;
    WriteDimgrobStatementTo("4096", "4096", *rows, "\n", [&](std::string_view piece) { written += piece.size(); });
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_CliDimgrobRows)->Apply(FileCases);

void BM_CliIconRows(benchmark::State& state) {
  const auto& input = Input(state);
  for (auto _ : state) {
    const auto rows = OpenImageRows(input, TransparentMarker);
    benchmark::DoNotOptimize(EncodeIconPng(*rows).size);
  }
}
BENCHMARK(BM_CliIconRows)->Apply(FileCases);

}  // namespace
}  // namespace tessaline
