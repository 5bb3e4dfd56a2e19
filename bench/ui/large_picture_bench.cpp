// The editor at the largest picture, through the real window (EditorWindow
// with its menus, status bar, undo history and recovery file): what a user
// waits for, and what the process holds.
//
// Each row is one entry of Rows() below: a setup (not timed) and an action
// timed from its first event until the view has repainted the visible part
// and the undo step is recorded. Another row is another entry. Time is the
// wall time, CPU the window's thread's.
//
// BM_Large/BucketFill/8192: a bucket press in a uniform 8192 x 8192
// picture, filling all of it; target 0.5 s.
// BM_Large/TypeHeight/8192: 8000 typed over 8192 in the height box, then
// Enter; BM_Large/TypeWidth/8192: 8192 typed over 4096 in the width box
// (the picture 8192 high); target 0.3 s each.
// BM_Large/UndoFill/8192 and RedoFill/8192: Edit > Undo and Redo of the
// fill.
// BM_Large/Autosave/8192: the recovery snapshot after a fill: the time on the
// window's thread (autosave_ms), the write waited for.
//
// Counters: peak_MiB is the most the process held while the row ran
// (VmHWM, reset at the row's start; the free memory of earlier rows is
// handed back first), fixed_MiB what it held with a 10 x 10 picture before
// the row grew it, and px_bytes (peak - fixed) per picture pixel: the
// target is at most 12 (the picture, one undo copy, a view image). Run
// with TESSALINE_BENCH_COLD=1 for the memory as the editor holds it: by
// default this program keeps freed memory (main.cpp), so a grid freed and
// another made show as both held.
// /10 rows keep the rows running in the smoke test.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/picture.h"
#include "ui/document/autosave.h"
#include "ui/document/edit_history.h"
#include "bench/ui/paint_events.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/widgets/image_view.h"

namespace tessaline {
namespace {

// A line of /proc/self/status in MiB ("VmHWM", "VmRSS"); 0 where there is
// none.
double StatusMiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return 0;
}

// Hands free memory back and starts the peak again from what is held now.
void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The window of one row, its state folders its own.
class Fixture {
 public:
  explicit Fixture(int side) : side(side) {
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    window = std::make_unique<EditorWindow>();
    window->show();
    QApplication::processEvents();
    form()->Image1->installEventFilter(&paints_);
  }
  ~Fixture() {
    form()->Image1->removeEventFilter(&paints_);
    window->AutosaveFile()->Remove();
    window->AutosaveFile()->WaitUntilIdle();
    window->Form()->History->Clear();
    window->Form()->History->Stack()->setClean();
  }

  TForm1* form() const { return window->Form(); }

  // The picture at width x height, all of one colour, with no history, the
  // view scrolled to its middle: set without the boxes' own steps.
  void Start(std::int32_t width, std::int32_t height, ColorValue color) {
    TForm1* f = form();
    for (QLineEdit* box : {f->Edit1, f->Edit2}) box->blockSignals(true);
    f->Edit2->setText(QString::number(width));
    f->Edit1->setText(QString::number(height));
    for (QLineEdit* box : {f->Edit1, f->Edit2}) box->blockSignals(false);
    f->TrackBar1Change();
    Picture& picture = f->GetPicture();
    picture.SetBrushColor(color);
    picture.FillRect(0, 0, width, height);
    f->History->Clear();
    f->History->Stack()->setClean();
    window->AutosaveFile()->Remove();
    QScrollBar* h = f->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = f->ScrollBox1->verticalScrollBar();
    h->setValue(h->maximum() / 2);
    v->setValue(v->maximum() / 2);
    Settle();
  }

  // Runs the queued events until the view has painted once more.
  void WaitForPaint(std::int64_t paintsBefore) {
    for (int turn = 0; turn < 20 && paints_.events == paintsBefore; ++turn) QApplication::processEvents();
  }
  std::int64_t Paints() const { return paints_.events; }
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // A press and release of the left button on the middle of what the
  // scroll box shows.
  void ClickMiddle() {
    QWidget* viewport = form()->ScrollBox1->viewport();
    const QPoint at = form()->Image1->mapFrom(viewport, viewport->rect().center());
    QTest::mousePress(form()->Image1, Qt::LeftButton, {}, at);
    QTest::mouseRelease(form()->Image1, Qt::LeftButton, {}, at);
  }

  // Typed as a user types: all selected, the text over it, Enter.
  void TypeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  }

  const int side;
  std::unique_ptr<EditorWindow> window;

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  PaintEvents paints_;
};

struct Row {
  const char* name;
  std::function<void(Fixture&)> setup;
  // Timed; ends with the view repainted (Fixture::WaitForPaint).
  std::function<void(Fixture&)> action;
};

std::vector<Row> Rows() {
  return {
      {"BucketFill",
       [](Fixture& f) {
         f.Start(f.side, f.side, kWhite);
         f.window->BucketAction->trigger();
       },
       [](Fixture& f) {
         const auto paints = f.Paints();
         f.ClickMiddle();
         f.WaitForPaint(paints);
       }},
      {"UndoFill",
       [](Fixture& f) {
         f.Start(f.side, f.side, kWhite);
         f.window->BucketAction->trigger();
         f.ClickMiddle();
         f.Settle();
       },
       [](Fixture& f) {
         const auto paints = f.Paints();
         f.form()->History->UndoAction()->trigger();
         f.WaitForPaint(paints);
       }},
      {"RedoFill",
       [](Fixture& f) {
         f.Start(f.side, f.side, kWhite);
         f.window->BucketAction->trigger();
         f.ClickMiddle();
         f.form()->History->UndoAction()->trigger();
         f.Settle();
       },
       [](Fixture& f) {
         const auto paints = f.Paints();
         f.form()->History->RedoAction()->trigger();
         f.WaitForPaint(paints);
       }},
      {"TypeHeight",
       [](Fixture& f) { f.Start(f.side, f.side, kWhite); },
       [](Fixture& f) {
         const auto paints = f.Paints();
         f.TypeInto(f.form()->Edit1, QString::number(f.side * 125 / 128));
         f.WaitForPaint(paints);
       }},
      {"TypeWidth",
       [](Fixture& f) { f.Start(f.side / 2, f.side, kWhite); },
       [](Fixture& f) {
         const auto paints = f.Paints();
         f.TypeInto(f.form()->Edit2, QString::number(f.side));
         f.WaitForPaint(paints);
       }},
      {"Autosave",
       [](Fixture& f) {
         f.Start(f.side, f.side, kWhite);
         f.window->BucketAction->trigger();
         f.ClickMiddle();
         f.Settle();
       },
       [](Fixture& f) {
         Autosave* autosave = f.window->AutosaveFile();
         autosave->SaveSoon();
         // The first snapshot of a size waits for its buffer: the events
         // run until the write is done.
         for (int i = 0; i < 6; ++i) {
           autosave->WaitUntilIdle();
           QApplication::processEvents();
         }
       }},
  };
}

void RunRow(benchmark::State& state, const Row& row) {
  const int side = static_cast<int>(state.range(0));
  ResetPeak();
  Fixture fixture(side);
  fixture.Settle();
  const double fixed = StatusMiB("VmRSS");
  double autosaveMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    row.setup(fixture);
    state.ResumeTiming();
    row.action(fixture);
    autosaveMs +=
        std::chrono::duration<double, std::milli>(fixture.window->AutosaveFile()->LastSnapshotTime()).count();
  }
  const double peak = StatusMiB("VmHWM");
  state.counters["peak_MiB"] = peak;
  state.counters["fixed_MiB"] = fixed;
  state.counters["px_bytes"] = (peak - fixed) * 1024 * 1024 / (double(side) * side);
  if (std::string(row.name) == "Autosave") state.counters["autosave_ms"] = autosaveMs / state.iterations();
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Row& row : Rows()) {
    benchmark::RegisterBenchmark((std::string("BM_Large/") + row.name).c_str(),
                                 [row](benchmark::State& state) { RunRow(state, row); })
        ->Arg(10)
        ->Arg(8192)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace tessaline
