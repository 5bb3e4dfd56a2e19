// The editor window at work.
//
// BM_PaintOnePixel/N: one pixel painted and repainted on an N x N picture at
// zoom 20; 4096 should cost within 2x of 10 (painted_px shows that only the
// 20 x 20 square is drawn).
// BM_RepaintViewport/N: the whole visible part of the scroll box drawn
// again, N x N at zoom 20; 4096 within 2x of 10. BM_RepaintViewportAllViews
// the same with the grid, the checkerboard and the calculator colours on.
// BM_Button2Click/2048 against BM_WriteDimgrob/2048: "Get DIMGROB From
// Picture" end to end (statement into Memo1 and onto the clipboard) at most
// 5x the writer alone. Memo1's undo history keeps the statements it
// replaced, so the memory a click uses settles only after a few clicks; a
// second of warming up first measures the steady state.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_pictures.h"
#include "statements/dimgrob_writer.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/widgets/image_view.h"

namespace tessaline {
namespace {

// Counts the screen pixels the view is asked to paint.
class PaintCounter : public QObject {
 public:
  std::int64_t pixels = 0;
  std::int64_t events = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++events;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += std::int64_t{r.width()} * r.height();
    }
    return false;
  }
};

// A shown window with an N x N picture at the given zoom, scrolled to the
// middle.
std::unique_ptr<TForm1> Window(int side, int zoom) {
  auto form = std::make_unique<TForm1>();
  form->TrackBar1->setValue(zoom);
  form->SetWidthText(std::to_string(side));
  form->SetHeightText(std::to_string(side));
  form->show();
  QScrollBar* h = form->ScrollBox1->horizontalScrollBar();
  QScrollBar* v = form->ScrollBox1->verticalScrollBar();
  h->setValue(h->maximum() / 2);
  v->setValue(v->maximum() / 2);
  QApplication::processEvents();
  return form;
}

void BM_PaintOnePixel(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int zoom = 20;
  auto form = Window(side, zoom);
  // A pixel in the middle of what is shown.
  QWidget* viewport = form->ScrollBox1->viewport();
  const QPoint centre = form->Image1->mapFrom(viewport, viewport->rect().center());
  const QPoint pixel(std::min(centre.x() / zoom, side - 1), std::min(centre.y() / zoom, side - 1));
  PaintCounter counter;
  form->Image1->installEventFilter(&counter);
  Picture& picture = form->GetPicture();
  ColorValue color = 0;
  for (auto _ : state) {
    color ^= 0x00FF00;
    picture.SetPixel(pixel.x(), pixel.y(), color);
    // The change reaches Qt after the handler, the paint one turn later.
    const std::int64_t before = counter.events;
    for (int turn = 0; turn < 10 && counter.events == before; ++turn) QApplication::processEvents();
  }
  form->Image1->removeEventFilter(&counter);
  state.counters["painted_px"] = benchmark::Counter(static_cast<double>(counter.pixels) / counter.events);
  state.counters["paints"] = benchmark::Counter(static_cast<double>(counter.events) / state.iterations());
}
BENCHMARK(BM_PaintOnePixel)->Arg(10)->Arg(4096)->Unit(benchmark::kMicrosecond);

void RepaintViewport(benchmark::State& state, bool allViews) {
  const int side = static_cast<int>(state.range(0));
  auto form = Window(side, 20);
  if (allViews) {
    // Grid, checkerboard and calculator colours all on, over a picture of
    // many colours, every third pixel transparent.
    const Picture random = bench::RandomPicture(side, side);
    std::vector<ColorValue> pixels(random.Pixels().begin(), random.Pixels().end());
    for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i] = TransparentMarker;
    form->GetPicture().Replace(side, side, std::move(pixels));
    form->Image1->SetOptions(ViewOptions{true, true, true});
  }
  QWidget* viewport = form->ScrollBox1->viewport();
  PaintCounter counter;
  form->Image1->installEventFilter(&counter);
  for (auto _ : state) {
    // The whole visible area, as when it is uncovered: the view's part and
    // the scroll box's background around a small view.
    viewport->update();
    form->Image1->update();
    const std::int64_t before = counter.events;
    for (int turn = 0; turn < 10 && counter.events == before; ++turn) QApplication::processEvents();
  }
  form->Image1->removeEventFilter(&counter);
  state.counters["viewport_px"] = viewport->width() * viewport->height();
  state.counters["view_px_painted"] =
      benchmark::Counter(static_cast<double>(counter.pixels) / std::max<std::int64_t>(counter.events, 1));
  state.counters["paints"] = benchmark::Counter(static_cast<double>(counter.events) / state.iterations());
}
void BM_RepaintViewport(benchmark::State& state) { RepaintViewport(state, false); }
BENCHMARK(BM_RepaintViewport)->Arg(10)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_RepaintViewportAllViews(benchmark::State& state) { RepaintViewport(state, true); }
BENCHMARK(BM_RepaintViewportAllViews)->Arg(10)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_Button2Click(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  auto form = Window(side, 1);
  const Picture random = bench::RandomPicture(side, side);
  form->GetPicture().Replace(side, side, {random.Pixels().begin(), random.Pixels().end()});
  for (auto _ : state) {
    form->Button2Click();
    QApplication::processEvents();
  }
  state.counters["memo_lines"] = form->Memo1->LineCount();
}
BENCHMARK(BM_Button2Click)->Arg(2048)->MinWarmUpTime(1.0)->Unit(benchmark::kMillisecond);

void BM_WriteDimgrob(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const Picture picture = bench::RandomPicture(side, side);
  const std::string text = std::to_string(side);
  for (auto _ : state) {
    auto lines = WriteDimgrobStatement(text, text, picture, TransparentMarker);
    benchmark::DoNotOptimize(lines.Text().data());
  }
}
BENCHMARK(BM_WriteDimgrob)->Arg(2048)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
