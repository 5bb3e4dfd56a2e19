#pragma once
// What the fuzz targets share: a property check that stops the run like a
// crash, so that libFuzzer keeps the input, and a reader that takes option
// bits and small numbers from the front of the input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace tessaline::fuzz {

[[noreturn]] inline void PropertyBroken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? void(0) : ::tessaline::fuzz::PropertyBroken(#condition, __FILE__, __LINE__))

// The input, read from the front. Past its end every byte reads as 0.
class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
  std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{Byte()} << (8 * i);
    return v;
  }
  // Everything not read yet.
  std::span<const std::uint8_t> Rest() {
    const std::span<const std::uint8_t> rest(p_, end_);
    p_ = end_;
    return rest;
  }
  std::string_view RestAsText() {
    const std::span<const std::uint8_t> rest = Rest();
    return {reinterpret_cast<const char*>(rest.data()), rest.size()};
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

}  // namespace tessaline::fuzz
