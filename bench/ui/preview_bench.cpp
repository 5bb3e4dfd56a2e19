// The animation preview while the user paints: one frame of a sheet of
// 2 x 2 tiles of S x S pixels (a quarter of each tile transparent, so the
// checkerboard is drawn too) at the preview's zoom Z, with a pixel painted
// in the tile on show before each frame, so that every frame goes through
// the live update. At S = 256 a frame should take well under 33 ms: 30
// frames a second while painting.
//
// BM_PreviewFrame/Z/S: a pixel painted, then the timer's step to the next
// tile, until the frame has been painted on the screen (the dock's part of
// it that is in sight).
// BM_PreviewLiveUpdate/Z/S: a pixel painted in the tile on show, until the
// frame has repainted it (the square it covers).
// BM_PreviewWholeFrame/Z/S: a pixel painted, then the whole frame drawn
// into an image, scrolled out of sight or not: S x S x Z x Z pixels, the
// most a frame can cost.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QSpinBox>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "bench/bench_pictures.h"
#include "bench/ui/paint_events.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/widgets/animation_preview.h"
#include "ui/widgets/image_view.h"

namespace tessaline {
namespace {

struct Sheet {
  std::unique_ptr<EditorWindow> window;
  PaintEvents frameEvents;
};

// A shown window at zoom 1 with the preview's dock open on the sheet,
// paused (the benchmark steps it), at zoom `zoom`.
std::unique_ptr<Sheet> OpenSheet(int zoom, int side) {
  auto sheet = std::make_unique<Sheet>();
  sheet->window = std::make_unique<EditorWindow>();
  EditorWindow& window = *sheet->window;
  window.show();
  window.ActualSizeAction->trigger();
  TForm1* form = window.Form();
  Picture& picture = form->GetPicture();
  const Picture random = bench::RandomPicture(2 * side, 2 * side);
  picture.Replace(2 * side, 2 * side, {random.Pixels().begin(), random.Pixels().end()});
  form->MatchSizeToPicture();
  picture.SetBrushColor(form->TransparentColor());
  for (int tile = 0; tile < 4; ++tile) {
    const int left = tile % 2 * side;
    const int top = tile / 2 * side;
    picture.FillRect(left, top, left + side / 2, top + side / 2);
  }
  window.SetTileLayout({side, side, 0, 0, 0});
  window.PreviewAction->trigger();
  AnimationPreview* preview = window.Preview;
  preview->SetPlaying(false);
  preview->ZoomBox->setValue(zoom);
  preview->Frame->installEventFilter(&sheet->frameEvents);
  QApplication::processEvents();
  return sheet;
}

// Paints a pixel inside the tile on show, a different colour each time, in
// its top-left corner, which the dock shows at every zoom (a change out of
// sight costs Qt nothing to paint).
void PaintInCurrentTile(EditorWindow& window, std::int64_t count) {
  const int side = window.TileLayoutInUse().width;
  const int corner = std::min(side, 32);
  const std::int64_t tile = window.Preview->CurrentTile().value_or(0);
  const int x = static_cast<int>(tile % 2 * side + count % corner);
  const int y = static_cast<int>(tile / 2 * side + (count / corner) % corner);
  window.Form()->GetPicture().SetPixel(x, y, count & 1 ? 0x0000FFu : 0x00FF00u);
}

// Turns the event loop until the frame has painted again.
void RunToFramePaint(Sheet& sheet) {
  const std::int64_t before = sheet.frameEvents.events;
  for (int turn = 0; turn < 20 && sheet.frameEvents.events == before; ++turn) QApplication::processEvents();
}

void BM_PreviewFrame(benchmark::State& state) {
  auto sheet = OpenSheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::int64_t count = 0;
  const std::int64_t before = sheet->frameEvents.events;
  for (auto _ : state) {
    PaintInCurrentTile(*sheet->window, ++count);
    sheet->window->Preview->Step();
    RunToFramePaint(*sheet);
  }
  state.counters["paints_per_frame"] =
      static_cast<double>(sheet->frameEvents.events - before) / static_cast<double>(count);
  const QWidget* frame = sheet->window->Preview->Frame;
  state.counters["visible_px"] = frame->visibleRegion().boundingRect().width() * 1.0 *
                                 frame->visibleRegion().boundingRect().height();
}

void BM_PreviewLiveUpdate(benchmark::State& state) {
  auto sheet = OpenSheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::int64_t count = 0;
  const std::int64_t before = sheet->frameEvents.events;
  for (auto _ : state) {
    PaintInCurrentTile(*sheet->window, ++count);
    RunToFramePaint(*sheet);
  }
  // 1 when every pixel painted reached the frame.
  state.counters["paints_per_pixel"] =
      static_cast<double>(sheet->frameEvents.events - before) / static_cast<double>(count);
}

void BM_PreviewWholeFrame(benchmark::State& state) {
  auto sheet = OpenSheet(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::int64_t count = 0;
  for (auto _ : state) {
    PaintInCurrentTile(*sheet->window, ++count);
    QApplication::processEvents();
    const QImage frame = sheet->window->Preview->Frame->grab().toImage();
    benchmark::DoNotOptimize(frame.constBits());
  }
}

// The 10-pixel tile keeps the benchmarks in the quick run of the tests.
BENCHMARK(BM_PreviewFrame)->Args({1, 256})->Args({4, 256})->Args({4, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLiveUpdate)->Args({1, 256})->Args({4, 256})->Args({4, 10})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewWholeFrame)->Args({1, 256})->Args({4, 256})->Args({4, 10})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
