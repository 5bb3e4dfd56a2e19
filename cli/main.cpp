#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "cli/converter.h"

namespace {

// Whether /proc/self/exe is the converter itself, so that executing it starts
// the converter once more. It is not when the converter was started through
// the dynamic loader named on the command line
// ("/lib64/ld-linux-x86-64.so.2 tessaline-cli ..."): the kernel then started
// the loader as the program, so /proc/self/exe is the loader, which would
// take the command's first word for the program to load. Two signs tell:
// the kernel loaded no interpreter for the program (AT_BASE is 0; a
// statically linked build looks the same and simply is not started again),
// and the file named at the start (AT_EXECFN) is another file than
// /proc/self/exe.
bool SelfIsTheConverter() {
  if (::getauxval(AT_BASE) == 0) return false;
  const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  struct stat self {};
  struct stat program {};
  return started != nullptr && ::stat("/proc/self/exe", &self) == 0 && ::stat(started, &program) == 0 &&
         self.st_dev == program.st_dev && self.st_ino == program.st_ino;
}

}  // namespace

int main(int argc, char** argv) {
  // A 4096 x 4096 picture passes through a few hundred megabytes of fresh
  // memory (decoded PNG, the grid, the statement text). With 4 KiB pages
  // the page faults cost several times the conversion itself; asking the
  // allocator for transparent huge pages makes them few. The allocator
  // reads that setting only at start-up, so the converter starts itself
  // once more with it, unless the caller chose allocator settings already
  // or it cannot start itself again. If that fails, it simply goes on with
  // ordinary pages.
  if (std::getenv("GLIBC_TUNABLES") == nullptr && SelfIsTheConverter() &&
      ::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) == 0) {
    ::execv("/proc/self/exe", argv);
    ::unsetenv("GLIBC_TUNABLES");
  }
  return tessaline::cli::Run(argc, argv);
}
