// Memo1's text area with a large statement: the statement of an N x N
// picture (2960 gives 48 MB with CR LF breaks, 190,000 lines) on the
// clipboard as the window puts it there.
//
// BM_MemoPaste/N: Ctrl+V into the empty text area; within 5x of
// BM_MemoCopyIn/N, one copy of the same bytes, so that no work per
// character beyond a copy and a look for line breaks creeps in. history_MB
// is what the history holds once the paste is undone: the one large step it
// keeps.
// BM_MemoUndoRedoPaste/N: undoing and redoing that paste, which moves the
// lines out and back rather than copying them.
// BM_MemoCopyAll/N: Ctrl+A and Ctrl+C of the pasted text.
// BM_MemoTypeAtEnd/N and BM_MemoJoinFirstLines/N: a key typed and taken back
// at the end of the text, and two lines at its start joined by Backspace and
// split again by undo; typing stays in microseconds whatever the text's
// size, joining costs one move of the line list.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QKeyEvent>
#include <cstring>
#include <memory>
#include <string>

#include "bench/bench_pictures.h"
#include "statements/dimgrob_writer.h"
#include "ui/form/memo_edit.h"

namespace tessaline {
namespace {

// The statement of a side x side picture, with CR LF breaks.
QByteArray Statement(int side) {
  const Picture picture = bench::RandomPicture(side, side);
  const std::string text = std::to_string(side);
  const std::string joined = WriteDimgrobStatement(text, text, picture, TransparentMarker).Joined("\r\n");
  return QByteArray(joined.data(), static_cast<qsizetype>(joined.size()));
}

void PutOnClipboard(const QByteArray& text) {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/plain"), text);
  QGuiApplication::clipboard()->setMimeData(data);
}

std::unique_ptr<MemoEdit> ShownMemo() {
  auto memo = std::make_unique<MemoEdit>();
  memo->resize(717, 123);
  memo->show();
  memo->setFocus();
  QApplication::processEvents();
  return memo;
}

// A key pressed in the text area, as the window delivers it.
void Key(MemoEdit* memo, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QString text = key == Qt::Key_X && modifiers == Qt::NoModifier ? QStringLiteral("x") : QString();
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(memo, &press);
}

void BM_MemoCopyIn(benchmark::State& state) {
  const QByteArray text = Statement(static_cast<int>(state.range(0)));
  auto copy = std::make_unique<char[]>(static_cast<std::size_t>(text.size()));
  for (auto _ : state) {
    std::memcpy(copy.get(), text.constData(), static_cast<std::size_t>(text.size()));
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(text.size() * state.iterations());
}
BENCHMARK(BM_MemoCopyIn)->Arg(2960)->Unit(benchmark::kMillisecond);

void BM_MemoPaste(benchmark::State& state) {
  const QByteArray text = Statement(static_cast<int>(state.range(0)));
  PutOnClipboard(text);
  auto memo = ShownMemo();
  for (auto _ : state) {
    Key(memo.get(), Qt::Key_V, Qt::ControlModifier);
    state.PauseTiming();
    memo->undo();
    state.ResumeTiming();
  }
  // Undone, the paste is held by the history: once, within its bound.
  state.SetBytesProcessed(text.size() * state.iterations());
  state.counters["history_MB"] = static_cast<double>(memo->HistoryBytes()) / 1e6;
  memo->redo();
  state.counters["lines"] = memo->LineCount();
}
BENCHMARK(BM_MemoPaste)->Arg(2960)->Unit(benchmark::kMillisecond);

void BM_MemoUndoRedoPaste(benchmark::State& state) {
  const QByteArray text = Statement(static_cast<int>(state.range(0)));
  PutOnClipboard(text);
  auto memo = ShownMemo();
  Key(memo.get(), Qt::Key_V, Qt::ControlModifier);
  for (auto _ : state) {
    Key(memo.get(), Qt::Key_Z, Qt::ControlModifier);
    Key(memo.get(), Qt::Key_Y, Qt::ControlModifier);
  }
  state.counters["lines"] = memo->LineCount();
}
BENCHMARK(BM_MemoUndoRedoPaste)->Arg(2960)->Unit(benchmark::kMillisecond);

void BM_MemoCopyAll(benchmark::State& state) {
  const QByteArray text = Statement(static_cast<int>(state.range(0)));
  PutOnClipboard(text);
  auto memo = ShownMemo();
  Key(memo.get(), Qt::Key_V, Qt::ControlModifier);
  for (auto _ : state) {
    Key(memo.get(), Qt::Key_A, Qt::ControlModifier);
    Key(memo.get(), Qt::Key_C, Qt::ControlModifier);
  }
  state.SetBytesProcessed(text.size() * state.iterations());
}
BENCHMARK(BM_MemoCopyAll)->Arg(2960)->Unit(benchmark::kMillisecond);

void BM_MemoTypeAtEnd(benchmark::State& state) {
  PutOnClipboard(Statement(static_cast<int>(state.range(0))));
  auto memo = ShownMemo();
  Key(memo.get(), Qt::Key_V, Qt::ControlModifier);
  for (auto _ : state) {
    Key(memo.get(), Qt::Key_X);
    Key(memo.get(), Qt::Key_Z, Qt::ControlModifier);
  }
}
BENCHMARK(BM_MemoTypeAtEnd)->Arg(2960)->Unit(benchmark::kMicrosecond);

void BM_MemoJoinFirstLines(benchmark::State& state) {
  PutOnClipboard(Statement(static_cast<int>(state.range(0))));
  auto memo = ShownMemo();
  Key(memo.get(), Qt::Key_V, Qt::ControlModifier);
  memo->SetCursorPosition(TextPosition{1, 0});
  for (auto _ : state) {
    Key(memo.get(), Qt::Key_Backspace);
    Key(memo.get(), Qt::Key_Z, Qt::ControlModifier);
  }
}
BENCHMARK(BM_MemoJoinFirstLines)->Arg(2960)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tessaline
