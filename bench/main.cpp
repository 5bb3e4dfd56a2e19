// The benchmarks' entry point.
//
// Large buffers normally come from fresh mmap()ed pages and go back to the
// kernel when freed, so every iteration over a 4096 x 4096 picture pays a
// page fault per 4 KiB of output; on this kind of virtual machine that costs
// more than the work itself and hides what the code does. Keeping freed
// memory in the process measures the steady state. Run with
// TESSALINE_BENCH_COLD=1 to see the first-touch figures instead.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (std::getenv("TESSALINE_BENCH_COLD") == nullptr) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);  // large buffers from the heap, not mmap()
    mallopt(M_TRIM_THRESHOLD, -1);       // never give freed heap back to the kernel
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
