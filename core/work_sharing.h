#pragma once
// Independent pieces of work shared among a few threads: the cels of a
// sprite file are each made alone from their own bytes, and a machine with
// two cores makes them in about half the time.
//
// ShareOut(count, work, gather): each thread runs `work` once, handing it
// `next`, which gives the index of the next piece not yet taken (each of
// 0..count-1 exactly once, among all threads) or nothing when all are
// taken. What `work` returns is handed to `gather` on the calling thread
// once every thread is done. A failure in any thread stops the others from
// taking more pieces and is thrown again on the calling thread. Without
// threads (a WebAssembly build without them), or for a single piece, the
// work runs on the calling thread alone.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#include <thread>
#define TESSALINE_HAS_THREADS 1
#endif

namespace tessaline {

// At most this many threads, the caller's among them: the work is memory
// bound beyond a few.
inline constexpr unsigned kMaxWorkThreads = 4;

template <typename Work, typename Gather>
void ShareOut(std::size_t count, Work work, Gather gather) {
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> failed{false};
  const std::function<std::optional<std::size_t>()> next = [&]() -> std::optional<std::size_t> {
    if (failed.load(std::memory_order_relaxed)) return std::nullopt;
    const std::size_t i = taken.fetch_add(1, std::memory_order_relaxed);
    if (i >= count) return std::nullopt;
    return i;
  };
  unsigned threads = 1;
#if defined(TESSALINE_HAS_THREADS)
  threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkThreads);
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
#endif
  using Result = decltype(work(next));
  std::vector<std::optional<Result>> results(threads);
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto run = [&](unsigned t) {
    try {
      results[t].emplace(work(next));
    } catch (...) {
      failed = true;
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
#if defined(TESSALINE_HAS_THREADS)
  std::vector<std::thread> others;
  try {
    for (unsigned t = 1; t < threads; ++t) others.emplace_back(run, t);
  } catch (const std::system_error&) {
    // No thread to be had: the threads started, and this one, do it all.
  }
  run(0);
  for (std::thread& other : others) other.join();
#else
  run(0);
#endif
  if (failure) std::rethrow_exception(failure);
  for (std::optional<Result>& result : results)
    if (result) gather(std::move(*result));
}

}  // namespace tessaline
