// Sprites of frames and layers on the real window.
//
// BM_FrameSwitch/S/L: "." to the next frame of an S x S sprite of two
// frames and L layers at zoom 1, from the key to the view's visible part
// drawn again (the edited cel stored, the other layers composed below and
// above it, the timeline shown again). Target: at most 30 ms at 1024 x 1024 with 8 layers.
// BM_PaintStroke/S/L: a pen stroke (a press, 16 moves, a release) on the
// middle layer of the same sprite, from the press to the stroke's pixels
// drawn again on the view (a synchronous repaint of them):
// with 8 layers it should cost within 1.5x of one layer, the other layers
// being composed once per cel and not per stroke.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "bench/bench_pictures.h"
#include "bench/ui/paint_events.h"
#include "core/sprite.h"
#include "statements/ase_file.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/widgets/image_view.h"

namespace tessaline {
namespace {

// Bands of a few colours, a third of each upper layer transparent.
Picture Cel(int side, int frame, int layer) { return bench::SpriteCelPicture(side, frame, layer, true); }

// A shown window at zoom 1 holding the S x S sprite of two frames and L
// layers, opened from its file; the middle layer's cel current.
std::unique_ptr<EditorWindow> SpriteWindow(QTemporaryDir& folder, int side, int layers) {
  Sprite sprite(side, side);
  sprite.InsertFrame(1);
  for (int l = 1; l < layers; ++l) sprite.InsertLayer(l, {});
  for (int f = 0; f < 2; ++f)
    for (int l = 0; l < layers; ++l) sprite.SetCel(f, l, Cel(side, f, l));
  const std::vector<std::uint8_t> bytes = WriteAseFile(sprite, {}, TransparentMarker);
  const QString path = folder.filePath(QStringLiteral("bench.aseprite"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  file.close();
  auto window = std::make_unique<EditorWindow>();
  window->show();
  window->ActualSizeAction->trigger();
  window->OpenFile(path);
  window->GoToCel({0, layers / 2});
  QApplication::processEvents();
  return window;
}

void TurnUntilPainted(PaintEvents& watch, std::int64_t before) {
  for (int turn = 0; turn < 20 && watch.events == before; ++turn) QApplication::processEvents();
}

void BM_FrameSwitch(benchmark::State& state) {
  QTemporaryDir folder;
  auto window = SpriteWindow(folder, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  PaintEvents watch;
  window->Form()->Image1->installEventFilter(&watch);
  ImageView* view = window->Form()->Image1;
  for (auto _ : state) {
    const std::int64_t before = watch.events;
    window->NextFrameAction->trigger();
    TurnUntilPainted(watch, before);
    // What the scroll box shows, drawn now whether or not the platform's
    // next frame came yet.
    const QPixmap drawn = view->grab(view->visibleRegion().boundingRect());
    benchmark::DoNotOptimize(drawn.cacheKey());
  }
  window->Form()->Image1->removeEventFilter(&watch);
}
BENCHMARK(BM_FrameSwitch)->Args({256, 8})->Args({1024, 1})->Args({1024, 8})->Unit(benchmark::kMillisecond);

void BM_PaintStroke(benchmark::State& state) {
  QTemporaryDir folder;
  auto window = SpriteWindow(folder, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ImageView* view = window->Form()->Image1;
  PaintEvents watch;
  view->installEventFilter(&watch);
  auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  int row = 10;
  for (auto _ : state) {
    row = row % 200 + 1;
    const std::int64_t before = watch.events;
    send(QEvent::MouseButtonPress, QPoint(10, row), Qt::LeftButton);
    for (int i = 1; i <= 16; ++i) send(QEvent::MouseMove, QPoint(10 + 8 * i, row), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(138, row), Qt::NoButton);
    // The stroke's pixels drawn now, as the platform would at its next
    // frame (the offscreen platform throttles its frames, which is no cost
    // of ours).
    view->FlushChanges();
    const QPixmap drawn = view->grab(view->ViewRectOf(PixelRect{10, row, 139, row + 1}));
    benchmark::DoNotOptimize(drawn.cacheKey());
    benchmark::DoNotOptimize(before);
  }
  view->removeEventFilter(&watch);
  // The last stroke is in the cel (the left pen's black), as a check.
  state.counters["painted"] = window->Form()->GetPicture().GetPixel(60, row) == kBlack ? 1 : 0;
  state.counters["paints"] = benchmark::Counter(static_cast<double>(watch.events) / state.iterations());
}
BENCHMARK(BM_PaintStroke)->Args({1024, 1})->Args({1024, 8})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
