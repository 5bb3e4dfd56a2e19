// The DIMGROB_P writer against a plain copy of a string as long as its text.
// Compare bytes_per_second of BM_WriteDimgrob/N and BM_CopyStatementText/N:
// the writer should stay within 10x of the copy, and its per-pixel time at
// 4096 x 4096 within 1.5x of that at 320 x 240.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_pictures.h"
#include "statements/dimgrob_writer.h"

namespace tessaline {
namespace {

std::size_t TextSize(const StatementLines& lines) {
  return lines.Text().size() + 2 * lines.size();  // with CR LF
}

void Dimensions(benchmark::internal::Benchmark* b) {
  b->Args({320, 240})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
}

void BM_WriteDimgrob(benchmark::State& state) {
  const auto w = static_cast<int>(state.range(0));
  const auto h = static_cast<int>(state.range(1));
  const Picture picture = bench::RandomPicture(w, h);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto lines = WriteDimgrobStatement(std::to_string(w), std::to_string(h), picture, TransparentMarker);
    bytes = TextSize(lines);
    benchmark::DoNotOptimize(lines.Text().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(w) * h * state.iterations());  // pixels
}
BENCHMARK(BM_WriteDimgrob)->Apply(Dimensions);

void BM_CopyStatementText(benchmark::State& state) {
  const auto w = static_cast<int>(state.range(0));
  const auto h = static_cast<int>(state.range(1));
  const auto lines = WriteDimgrobStatement(std::to_string(w), std::to_string(h),
                                           bench::RandomPicture(w, h), TransparentMarker);
  const std::string text(TextSize(lines), 'x');
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_CopyStatementText)->Apply(Dimensions);

}  // namespace
}  // namespace tessaline
