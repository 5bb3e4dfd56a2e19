#pragma once
// An address-space limit for the tests that show what code does when memory
// runs out part way: the process may map only a little more than it holds,
// so the next large allocation fails as on a machine out of memory, and the
// test sees the real failure of the real allocator.

#if !defined(_WIN32)
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <fstream>

namespace tessaline::test {

// The address sanitizer reserves a huge address space of its own and stops
// the program at a failed allocation instead of letting it fail, so such a
// limit shows nothing under it.
// Windows has no such limit on a process (a job object could, but
// not on one process alone under wine): the tests skip there.
#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSpaceLimitsWork = false;
#else
inline constexpr bool kAddressSpaceLimitsWork = true;
#endif
#else
inline constexpr bool kAddressSpaceLimitsWork = true;
#endif

// Lowers the soft limit on the process's address space to what it maps now
// plus `headroom` bytes, and puts the old limit back when it goes. The
// allocator first returns the free memory it can, so that what follows
// must map new memory to get a large block. Nothing that may fail under the
// limit (a test's assertion messages included) should run while it lives.
#if defined(_WIN32)
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t) {}
  bool Active() const { return false; }
};
#else
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t headroom) {
    ::malloc_trim(0);
    const std::size_t mapped = MappedBytes();
    if (mapped == 0 || ::getrlimit(RLIMIT_AS, &old_) != 0) return;
    rlimit lowered = old_;
    lowered.rlim_cur = mapped + headroom;
    if (old_.rlim_cur != RLIM_INFINITY && old_.rlim_cur < lowered.rlim_cur) lowered.rlim_cur = old_.rlim_cur;
    active_ = ::setrlimit(RLIMIT_AS, &lowered) == 0;
  }
  ~AddressSpaceLimit() {
    if (active_) ::setrlimit(RLIMIT_AS, &old_);
  }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  bool Active() const { return active_; }

 private:
  // The size of everything the process maps, the first field of statm.
  static std::size_t MappedBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  }

  rlimit old_{};
  bool active_ = false;
};
#endif

}  // namespace tessaline::test
