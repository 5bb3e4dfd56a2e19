#include <unistd.h>

#include <cstdlib>

#include "cli/converter.h"

int main(int argc, char** argv) {
  // A 4096 x 4096 picture passes through a few hundred megabytes of fresh
  // memory (decoded PNG, the grid, the statement text). With 4 KiB pages
  // the page faults cost several times the conversion itself; asking the
  // allocator for transparent huge pages makes them few. The allocator
  // reads that setting only at start-up, so the converter starts itself
  // once more with it, unless the caller chose allocator settings already.
  // If that fails, it simply goes on with ordinary pages.
  if (std::getenv("GLIBC_TUNABLES") == nullptr &&
      ::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) == 0) {
    ::execv("/proc/self/exe", argv);
    ::unsetenv("GLIBC_TUNABLES");
  }
  return tessaline::cli::Run(argc, argv);
}
