// The Image menu's commands on the real window, from the action to the
// repainted view with the undo step recorded. At 8192 x 8192 each should
// take at most 0.3 s.
//
// BM_ImageOperation/<command>/W/H: a flip, turn or shift of a W x H
// picture at zoom 1, one step each (the step keeps the operation, so the
// steps pile up at a few bytes each). A turn of a square picture stays in
// its buffer; 8192 x 4096 shows the turn that makes a new one.
// BM_CanvasSize and BM_Scale: each from the same W x H picture with an
// empty history (set up untimed), the step keeping the resize and what it
// loses: the pixels a smaller canvas cuts off, the old grid of a scale that
// scaling back cannot undo (8192 to 4096), nothing for a canvas that grows
// or a scale up by a whole number. history_mb is what the last step kept.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QPaintEvent>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "bench/bench_pictures.h"
#include "core/transforms.h"
#include "ui/document/edit_history.h"
#include "bench/ui/paint_events.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/widgets/image_view.h"

namespace tessaline {
namespace {

// The pixels of a W x H picture, made once for every benchmark of that size.
const std::vector<ColorValue>& Pixels(int w, int h) {
  static int madeW = 0, madeH = 0;
  static std::vector<ColorValue> pixels;
  if (madeW != w || madeH != h) {
    const Picture random = bench::RandomPicture(w, h);
    pixels.assign(random.Pixels().begin(), random.Pixels().end());
    madeW = w;
    madeH = h;
  }
  return pixels;
}

// The W x H picture again, with no history.
void Reset(EditorWindow& window, int w, int h) {
  TForm1* form = window.Form();
  form->GetPicture().Replace(w, h, Pixels(w, h));
  form->MatchSizeToPicture();
  form->History->Clear();
  QApplication::processEvents();
}

// A shown editor window at zoom 1 holding the W x H picture, no history.
std::unique_ptr<EditorWindow> Window(int w, int h) {
  auto window = std::make_unique<EditorWindow>();
  window->show();
  window->ActualSizeAction->trigger();
  Reset(*window, w, h);
  return window;
}


// Triggers `action` and turns the event loop until the view has painted.
void RunToPaint(QAction* action, PaintEvents& watch) {
  const std::int64_t before = watch.events;
  action->trigger();
  for (int turn = 0; turn < 20 && watch.events == before; ++turn) QApplication::processEvents();
}

enum Command { kFlipH, kFlipV, kRotateCw, kRotateCcw, kRotate180, kShiftLeft, kShiftDown };

QAction* ActionOf(const EditorWindow& window, int command) {
  switch (command) {
    case kFlipH: return window.FlipHorizontalAction;
    case kFlipV: return window.FlipVerticalAction;
    case kRotateCw: return window.RotateClockwiseAction;
    case kRotateCcw: return window.RotateCounterClockwiseAction;
    case kRotate180: return window.Rotate180Action;
    case kShiftLeft: return window.ShiftLeftAction;
    default: return window.ShiftDownAction;
  }
}

void BM_ImageOperation(benchmark::State& state) {
  const int w = static_cast<int>(state.range(1));
  const int h = static_cast<int>(state.range(2));
  auto window = Window(w, h);
  QAction* action = ActionOf(*window, static_cast<int>(state.range(0)));
  state.SetLabel(action->text().remove(QLatin1Char('&')).toStdString());
  ImageView* view = window->Form()->Image1;
  PaintEvents watch;
  view->installEventFilter(&watch);
  const int stepsBefore = window->Form()->History->Stack()->count();
  for (auto _ : state) RunToPaint(action, watch);
  view->removeEventFilter(&watch);
  if (window->Form()->History->Stack()->count() - stepsBefore != static_cast<int>(state.iterations()))
    state.SkipWithError("a command recorded no step");
  state.counters["history_mb"] = static_cast<double>(window->Form()->History->Bytes()) / (1 << 20);
}
BENCHMARK(BM_ImageOperation)
    ->ArgsProduct({{kFlipH, kFlipV, kRotateCw, kRotateCcw, kRotate180, kShiftLeft, kShiftDown}, {8192}, {8192}})
    ->Args({kRotateCw, 8192, 4096})
    ->ArgsProduct({{kFlipH, kRotateCw, kShiftDown}, {10}, {10}})
    ->Unit(benchmark::kMillisecond);

// One dialog command from a fresh picture each time.
void DialogCommand(benchmark::State& state, const std::function<void(EditorWindow&)>& answer,
                   QAction* EditorWindow::*which) {
  const int side = static_cast<int>(state.range(1));
  auto window = Window(side, side);
  answer(*window);
  ImageView* view = window->Form()->Image1;
  PaintEvents watch;
  view->installEventFilter(&watch);
  for (auto _ : state) {
    state.PauseTiming();
    Reset(*window, side, side);
    state.ResumeTiming();
    RunToPaint(window.get()->*which, watch);
  }
  view->removeEventFilter(&watch);
  if (window->Form()->History->Stack()->count() != 1) state.SkipWithError("no step recorded");
  state.counters["history_mb"] = static_cast<double>(window->Form()->History->Bytes()) / (1 << 20);
}

// Canvas Size: range(0) - 1000 pixels more each way, centred, on a
// range(1)-sided picture.
void BM_CanvasSize(benchmark::State& state) {
  const int change = static_cast<int>(state.range(0)) - 1000;
  const int side = static_cast<int>(state.range(1));
  DialogCommand(
      state,
      [side, change](EditorWindow& window) {
        window.ChooseCanvasSize = [side, change](QWidget*, std::int32_t, std::int32_t) {
          return std::optional<CanvasSizeChoice>({side + change, side + change, static_cast<int>(Anchor::kCenter)});
        };
      },
      &EditorWindow::CanvasSizeAction);
}
// Shrinking by 192 (8192 to 8000), and growing by 1000 from 7192.
BENCHMARK(BM_CanvasSize)
    ->Args({1000 - 192, 8192})
    ->Args({2000, 7192})
    ->Args({1002, 10})
    ->Unit(benchmark::kMillisecond);

// Scale: a range(1)-sided picture to range(0) / 8 of its side.
void BM_Scale(benchmark::State& state) {
  const int eighths = static_cast<int>(state.range(0));
  const int side = static_cast<int>(state.range(1));
  DialogCommand(
      state,
      [side, eighths](EditorWindow& window) {
        window.ChooseScale = [side, eighths](QWidget*, std::int32_t, std::int32_t) {
          return std::optional<ScaleChoice>({side * eighths / 8, side * eighths / 8});
        };
      },
      &EditorWindow::ScaleAction);
}
// 8192 to 4096, and 4096 to 8192.
BENCHMARK(BM_Scale)->Args({4, 8192})->Args({16, 4096})->Args({16, 10})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
