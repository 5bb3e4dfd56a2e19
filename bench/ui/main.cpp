// The editor window's benchmarks: build/bin/tessaline-ui-bench.
//
// The window is real, drawn on Qt's offscreen platform unless another one is
// asked for. As in the other benchmark program, freed memory stays in the
// process (TESSALINE_BENCH_COLD=1 to see first-touch figures).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "ui/dialogs/failure_report.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (std::getenv("TESSALINE_BENCH_COLD") == nullptr) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, -1);
  }
  tessaline::Application app(argc, argv);
  // The windows keep their settings and recovery files as they run: in a
  // scratch folder, never the user's.
  QTemporaryDir scratch;
  qputenv("XDG_CONFIG_HOME", scratch.path().toLocal8Bit());
  qputenv("XDG_STATE_HOME", scratch.path().toLocal8Bit());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
