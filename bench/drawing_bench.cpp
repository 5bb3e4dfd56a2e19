// The drawing tools' costs on large pictures.
//
// BM_BucketFill_Whole against BM_BucketFill_CopyGrid: filling a 4096 x 4096
// picture of one colour should cost at most 10x a copy of its grid.
// BM_BucketFill_WholeRecorded: the same fill with the undo history
// recording it, as the editor runs it.
// BM_BucketFill_Spiral/8192: a one-pixel-wide path winding from the edge
// of an 8192 x 8192 picture to its centre; a fill that recursed per pixel
// would need tens of millions of nested calls. It must simply finish.
// BM_CalcAppearance: the calculator view of a 4096 x 4096 picture, one
// table look-up a pixel.
// BM_FilledEllipse against BM_FilledRect: the Ellipse tool redraws its
// shape at every mouse move; a filled ellipse as large as a 4096 x 4096
// picture should cost about what the rectangle around it does (one row
// write a row), its outline far less.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_pictures.h"
#include "core/bucket_fill.h"
#include "core/calc_color_view.h"
#include "core/drawing.h"
#include "core/ellipse.h"
#include "core/picture.h"
#include "core/picture_edit.h"

namespace tessaline {
namespace {

constexpr int kSide = 4096;
constexpr ColorValue kFillColors[2] = {0x00FF00, 0x0000FF};

Picture OneColour() {
  Picture p;
  p.SetWidth(kSide);
  p.SetHeight(kSide);
  return p;
}

void BM_BucketFill_CopyGrid(benchmark::State& state) {
  const Picture picture = OneColour();
  std::vector<ColorValue> copy(picture.Pixels().size());
  for (auto _ : state) {
    std::copy(picture.Pixels().begin(), picture.Pixels().end(), copy.begin());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BucketFill_CopyGrid)->Unit(benchmark::kMillisecond);

void BM_BucketFill_Whole(benchmark::State& state) {
  Picture picture = OneColour();
  int i = 0;
  for (auto _ : state) {
    // Alternating colours: every fill changes every pixel.
    benchmark::DoNotOptimize(BucketFill(picture, {kSide / 2, kSide / 2}, kFillColors[i++ % 2]));
  }
}
BENCHMARK(BM_BucketFill_Whole)->Unit(benchmark::kMillisecond);

void BM_BucketFill_WholeRecorded(benchmark::State& state) {
  Picture picture = OneColour();
  int i = 0;
  for (auto _ : state) {
    EditRecorder recorder(picture);
    picture.SetChangeRecorder(&recorder);
    BucketFill(picture, {kSide / 2, kSide / 2}, kFillColors[i++ % 2]);
    picture.SetChangeRecorder(nullptr);
    const PictureEdit edit = recorder.Finish(picture);
    benchmark::DoNotOptimize(edit);
  }
}
BENCHMARK(BM_BucketFill_WholeRecorded)->Unit(benchmark::kMillisecond);

// White path on black: right, down and left along the edges, then inwards
// two pixels a turn, stopping before the path would touch itself.
Picture Spiral(std::int32_t side) {
  std::vector<ColorValue> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), kBlack);
  auto at = [&](std::int32_t x, std::int32_t y) -> ColorValue& {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)];
  };
  auto isPath = [&](std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && x < side && y < side && at(x, y) == kWhite;
  };
  const std::int32_t dx[] = {1, 0, -1, 0};
  const std::int32_t dy[] = {0, 1, 0, -1};
  at(0, 0) = kWhite;
  [&] {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t length = side - 1;
    for (int segment = 0, d = 0; length > 0; ++segment, d = (d + 1) % 4) {
      for (std::int32_t step = 0; step < length; ++step) {
        const std::int32_t nx = x + dx[d];
        const std::int32_t ny = y + dy[d];
        for (int n = 0; n < 4; ++n) {
          const std::int32_t mx = nx + dx[n];
          const std::int32_t my = ny + dy[n];
          if ((mx != x || my != y) && isPath(mx, my)) return;
        }
        at(nx, ny) = kWhite;
        x = nx;
        y = ny;
      }
      if (segment >= 2 && segment % 2 == 0) length -= 2;
    }
  }();
  Picture p;
  p.Replace(side, side, std::move(pixels));
  return p;
}

void BM_BucketFill_Spiral(benchmark::State& state) {
  const auto side = static_cast<std::int32_t>(state.range(0));
  Picture picture = Spiral(side);
  const auto path = static_cast<double>(std::count(picture.Pixels().begin(), picture.Pixels().end(), kWhite));
  ColorValue next = 0x0000FF;
  for (auto _ : state) {
    // Red, then white again: each fill walks the whole path.
    benchmark::DoNotOptimize(BucketFill(picture, {0, 0}, next));
    next = next == kWhite ? 0x0000FF : kWhite;
  }
  state.counters["path_pixels"] = path;
  state.counters["pixels_per_second"] = benchmark::Counter(path, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BucketFill_Spiral)->Arg(8192)->Unit(benchmark::kMillisecond);

void BM_CalcAppearance(benchmark::State& state) {
  const Picture picture = bench::RandomPicture(kSide, kSide);
  std::vector<ColorValue> view(picture.Pixels().size());
  for (auto _ : state) {
    MapToCalcAppearance(picture.Pixels(), view);
    benchmark::DoNotOptimize(view.data());
    benchmark::ClobberMemory();
  }
  state.counters["pixels_per_second"] =
      benchmark::Counter(static_cast<double>(view.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CalcAppearance)->Unit(benchmark::kMillisecond);

void BM_FilledRect(benchmark::State& state) {
  Picture picture = OneColour();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawFilledRect(picture, {0, 0}, {kSide - 1, kSide - 1}, kFillColors[i++ % 2]));
  }
}
BENCHMARK(BM_FilledRect)->Unit(benchmark::kMillisecond);

void BM_FilledEllipse(benchmark::State& state) {
  Picture picture = OneColour();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawFilledEllipse(picture, {0, 0}, {kSide - 1, kSide - 1}, kFillColors[i++ % 2]));
  }
}
BENCHMARK(BM_FilledEllipse)->Unit(benchmark::kMillisecond);

void BM_EllipseOutline(benchmark::State& state) {
  Picture picture = OneColour();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DrawEllipseOutline(picture, {0, 0}, {kSide - 1, kSide - 1}, kFillColors[i++ % 2]));
  }
}
BENCHMARK(BM_EllipseOutline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
