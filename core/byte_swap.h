#pragma once
// Reversing the bytes of a word, for putting digits in reading order. The
// shifts are what compilers turn into one byte-swap instruction; unlike
// their builtins they are standard C++ and constexpr everywhere.

#include <cstdint>

namespace tessaline {

constexpr std::uint32_t ByteSwap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

constexpr std::uint64_t ByteSwap64(std::uint64_t v) {
  return (std::uint64_t{ByteSwap32(static_cast<std::uint32_t>(v))} << 32) | ByteSwap32(static_cast<std::uint32_t>(v >> 32));
}

static_assert(ByteSwap32(0x11223344u) == 0x44332211u);
static_assert(ByteSwap64(0x1122334455667788ull) == 0x8877665544332211ull);

}  // namespace tessaline
