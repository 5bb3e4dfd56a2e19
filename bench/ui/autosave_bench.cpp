// The recovery file's cost to the window: BM_AutosaveSnapshot/4096 is the
// time one autosave takes on the window's thread for a 4096 x 4096 picture
// (the texts, and the grid shared with the writer); it must stay under
// 30 ms. The encoding and the write run in the background and are not in
// the figure, but each iteration waits for them, so that the next snapshot
// is not held back behind a write.
//
// BM_WindowRecoverySnapshot/RUN/W: the same on the real window holding a
// random W x W picture, without (RUN 0) and with (RUN 1) a size box's
// typing run open: "8" typed over the width, so that the file keeps the
// picture as the run began, taken back from the run's step in a copy.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QUndoStack>
#include <QTemporaryDir>
#include <chrono>
#include <vector>

#include "bench/bench_pictures.h"
#include "core/picture.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/document/autosave.h"

namespace tessaline {
namespace {

void BM_AutosaveSnapshot(benchmark::State& state) {
  QTemporaryDir folder;
  qputenv("XDG_STATE_HOME", folder.path().toLocal8Bit());
  const int side = static_cast<int>(state.range(0));
  Picture picture;
  picture.SetWidth(side);
  picture.SetHeight(side);
  Autosave autosave(
      [&picture](RecoveryState& into) {
        into.width = picture.GetWidth();
        into.height = picture.GetHeight();
        return picture.SharedPixels();
      });
  auto settle = [&autosave] {
    for (int i = 0; i < 4; ++i) {
      autosave.WaitUntilIdle();
      QCoreApplication::processEvents();
    }
  };
  // The first save makes the folder and takes the lock.
  autosave.SaveSoon();
  settle();
  for (auto _ : state) {
    autosave.SaveSoon();
    const double seconds = std::chrono::duration<double>(autosave.LastSnapshotTime()).count();
    state.SetIterationTime(seconds);
    settle();
  }
  autosave.Remove();
  autosave.WaitUntilIdle();
}
void BM_WindowRecoverySnapshot(benchmark::State& state) {
  QTemporaryDir folder;
  qputenv("XDG_STATE_HOME", folder.path().toLocal8Bit());
  const int side = static_cast<int>(state.range(1));
  EditorWindow window;
  window.show();
  TForm1* form = window.Form();
  {
    const Picture random = bench::RandomPicture(side, side);
    form->GetPicture().Replace(side, side, std::vector<ColorValue>(random.Pixels().begin(), random.Pixels().end()));
  }
  form->MatchSizeToPicture();
  form->History->Clear();
  form->GetPicture().SetPixel(0, 0, kBlack);  // unsaved work
  if (state.range(0) != 0) {
    form->Edit2->setFocus();
    form->Edit2->setText(QStringLiteral("8"));  // the run stays open while the box keeps the focus
  }
  Autosave* autosave = window.AutosaveFile();
  auto settle = [autosave] {
    for (int i = 0; i < 4; ++i) {
      autosave->WaitUntilIdle();
      QCoreApplication::processEvents();
    }
  };
  autosave->SaveSoon();
  settle();
  for (auto _ : state) {
    autosave->SaveSoon();
    const double seconds = std::chrono::duration<double>(autosave->LastSnapshotTime()).count();
    state.SetIterationTime(seconds);
    settle();
  }
  autosave->Remove();
  autosave->WaitUntilIdle();
  form->History->Clear();
  form->History->Stack()->setClean();
}
BENCHMARK(BM_WindowRecoverySnapshot)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 4096})
    ->Args({1, 4096})
    ->Args({1, 8192})
    ->Iterations(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AutosaveSnapshot)->Arg(10)->Arg(4096)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
