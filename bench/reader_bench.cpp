// The DIMGROB_P reader on the statements of random pictures, reading into
// an editor already at the statement's size (so no resize is timed).
// Compare items_per_second (pixels) of BM_ReadDimgrob at 320 x 240 and
// 4096 x 4096: the large one should stay within 1.5x per pixel; and
// bytes_per_second with BM_CopyStatementText/N (writer_bench.cpp, a copy of
// a string as long as the same statement): within 10x of the copy.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_pictures.h"
#include "statements/dimgrob_reader.h"
#include "statements/dimgrob_writer.h"
#include "statements/editor_model.h"

namespace tessaline {
namespace {

void BM_ReadDimgrob(benchmark::State& state) {
  const auto w = static_cast<int>(state.range(0));
  const auto h = static_cast<int>(state.range(1));
  const std::string text = WriteDimgrobStatement(std::to_string(w), std::to_string(h),
                                                 bench::RandomPicture(w, h), TransparentMarker)
                               .Joined("\r\n");
  EditorModel editor;
  editor.SetWidthText(std::to_string(w));
  editor.SetHeightText(std::to_string(h));
  for (auto _ : state) {
    ReadDimgrobStatement(text, editor);
    benchmark::DoNotOptimize(editor.GetPicture().Pixels().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(w) * h * state.iterations());  // pixels
}
BENCHMARK(BM_ReadDimgrob)->Args({320, 240})->Args({4096, 4096})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
