// The undo history's cost on a 4096 x 4096 picture.
//
// BM_OnePixelStroke: the step of a one-pixel stroke; record_bytes must stay
// under 1 KB however large the picture.
// BM_UndoFill and BM_RedoFill against BM_CopyGrid: taking back or redoing a
// fill of the whole picture should each cost at most 3x a copy of the grid.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/picture.h"
#include "core/picture_edit.h"

namespace tessaline {
namespace {

constexpr int kSide = 4096;

Picture Large() {
  Picture p;
  p.SetWidth(kSide);
  p.SetHeight(kSide);
  for (int y = 0; y < kSide; y += 7) p.SetPixel(y, y, 0x123456);
  return p;
}

PictureEdit Record(Picture& picture, void (*step)(Picture&)) {
  EditRecorder recorder(picture);
  picture.SetChangeRecorder(&recorder);
  step(picture);
  picture.SetChangeRecorder(nullptr);
  return recorder.Finish(picture);
}

void FillGreen(Picture& p) {
  p.SetBrushColor(0x00FF00);
  p.FillRect(0, 0, kSide, kSide);
}

void BM_OnePixelStroke(benchmark::State& state) {
  Picture picture = Large();
  std::size_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    const PictureEdit edit = Record(picture, [](Picture& p) { p.SetPixel(2000, 3000, p.GetPixel(2000, 3000) ^ 1); });
    bytes = edit.ByteSize();
    benchmark::DoNotOptimize(edit);
    ++i;
  }
  state.counters["record_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OnePixelStroke);

void BM_CopyGrid(benchmark::State& state) {
  const Picture picture = Large();
  std::vector<ColorValue> copy(picture.Pixels().size());
  for (auto _ : state) {
    std::copy(picture.Pixels().begin(), picture.Pixels().end(), copy.begin());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyGrid)->Unit(benchmark::kMillisecond);

void BM_UndoFill(benchmark::State& state) {
  Picture picture = Large();
  const PictureEdit edit = Record(picture, FillGreen);
  for (auto _ : state) {
    edit.Undo(picture);
    state.PauseTiming();
    edit.Redo(picture);
    state.ResumeTiming();
  }
  state.counters["record_MB"] = static_cast<double>(edit.ByteSize()) / (1 << 20);
}
BENCHMARK(BM_UndoFill)->Unit(benchmark::kMillisecond);

void BM_RedoFill(benchmark::State& state) {
  Picture picture = Large();
  const PictureEdit edit = Record(picture, FillGreen);
  for (auto _ : state) {
    state.PauseTiming();
    edit.Undo(picture);
    state.ResumeTiming();
    edit.Redo(picture);
  }
}
BENCHMARK(BM_RedoFill)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
