// Export Tiles against the one statement of the whole picture: a 4096 x
// 4096 sprite sheet of 16 x 16 tiles gives 65,536 DIMGROB_P statements,
// each after its comment line, through the tile writer the editor and the
// converter share; BM_WholeDimgrob writes the same pixels as one
// statement. The tiles should take no more than 1.5 times as long.
//
// Then the converter's way: `dimgrob --tile 16x16` of the sheet as a PNG,
// the tiles written while the rows are read from the file's bytes, against
// `dimgrob` of the same file (both to a sink that drops the text).
//
// Two sheets: random colours (no two literals alike) and flat blocks of a
// few colours (a typical sheet, whose literals repeat).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "bench/bench_pictures.h"
#include "statements/dimgrob_writer.h"
#include "statements/image_files.h"
#include "statements/tile_statements.h"

namespace tessaline {
namespace {

constexpr int kSide = 4096;
constexpr TileLayout kTiles{16, 16, 0, 0, 0};

Picture MakeSheet(bool random) {
  if (random) return bench::RandomPicture(kSide, kSide);
  std::vector<ColorValue> pixels(std::size_t{kSide} * kSide);
  const ColorValue palette[] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, TransparentMarker};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) pixels[std::size_t(y) * kSide + x] = palette[(x / 8 * 5 + y / 8 * 3) % 7];
  Picture picture;
  picture.Replace(kSide, kSide, std::move(pixels));
  return picture;
}

const Picture& Sheet(const benchmark::State& state) {
  static const Picture random = MakeSheet(true);
  static const Picture blocks = MakeSheet(false);
  return state.range(0) != 0 ? random : blocks;
}

const std::vector<std::uint8_t>& SheetPng(const benchmark::State& state) {
  static const std::vector<std::uint8_t> random = EncodePng(MakeSheet(true));
  static const std::vector<std::uint8_t> blocks = EncodePng(MakeSheet(false));
  return state.range(0) != 0 ? random : blocks;
}

void Cases(benchmark::internal::Benchmark* b) {
  b->ArgName("random")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

void BM_ExportTiles(benchmark::State& state) {
  const Picture& sheet = Sheet(state);
  TileStatementOptions options;
  options.documentName = "sheet.png";
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    const TileStatementsWritten written =
        WriteTileStatements(sheet, kTiles, options, [&](std::string_view piece) { bytes += piece.size(); });
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ExportTiles)->Apply(Cases);

void BM_WholeDimgrob(benchmark::State& state) {
  const Picture& sheet = Sheet(state);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    WriteDimgrobStatementTo("4096", "4096", sheet, TransparentMarker, "\r\n",
                            [&](std::string_view piece) { bytes += piece.size(); });
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_WholeDimgrob)->Apply(Cases);

void BM_CliDimgrobTiles(benchmark::State& state) {
  const auto& png = SheetPng(state);
  TileStatementOptions options;
  options.documentName = "sheet.png";
  options.lineBreak = "\n";
  options.skipEmpty = false;
  for (auto _ : state) {
    const auto rows = OpenImageRows(png, TransparentMarker);
    std::size_t bytes = 0;
    WriteTileStatements(*rows, kTiles, options,
                        [&](const TileText& tile) { tile.WriteTo([&](std::string_view piece) { bytes += piece.size(); }); });
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CliDimgrobTiles)->Apply(Cases);

void BM_CliDimgrobWhole(benchmark::State& state) {
  const auto& png = SheetPng(state);
  for (auto _ : state) {
    const auto rows = OpenImageRows(png, TransparentMarker);
    std::size_t bytes = 0;
    WriteDimgrobStatementTo("4096", "4096", *rows, "\n", [&](std::string_view piece) { bytes += piece.size(); });
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CliDimgrobWhole)->Apply(Cases);

}  // namespace
}  // namespace tessaline
