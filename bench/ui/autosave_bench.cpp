// The recovery file's cost to the window: BM_AutosaveSnapshot/4096 is the
// time one autosave takes on the window's thread for a 4096 x 4096 picture
// (the texts, and the grid shared with the writer); it must stay under
// 30 ms. The encoding and the write run in the background and are not in
// the figure, but each iteration waits for them, so that the next snapshot
// is not held back behind a write.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>

#include "core/picture.h"
#include "ui/autosave.h"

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
BENCHMARK(BM_AutosaveSnapshot)->Arg(10)->Arg(4096)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessaline
