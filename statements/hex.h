#pragma once
// Hexadecimal text helpers for the statement writers.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "statements/byte_swap.h"

namespace tessaline {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// Each byte's two upper-case digits, high digit first.
inline constexpr auto kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (int i = 0; i < 256; ++i) pairs[i] = {kHexDigits[i >> 4], kHexDigits[i & 15]};
  return pairs;
}();

// Upper-case hexadecimal without leading zeros; "0" for zero.
std::string UInt64ToHex(std::uint64_t value);

// The eight upper-case digits of x, most significant first, as the bytes of
// a 64-bit word in memory order (store it with memcpy). Branch-free: the
// nibbles are spread one to a byte and turned into ASCII all at once.
inline std::uint64_t HexDigits8(std::uint32_t x) {
  std::uint64_t v = x;
  v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
  v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
  v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;  // byte i holds nibble i
  const std::uint64_t letters = ((v + 0x0606060606060606ull) >> 4) & 0x0101010101010101ull;
  v += 0x3030303030303030ull + letters * 7;  // '0'..'9', then 'A'..'F'
  return ByteSwap64(v);               // most significant nibble first
}

// Writes the digits of UInt64ToHex(value) to `out` and returns their count.
// It stores 16 bytes at `out` whatever the count: `out` needs that room.
inline int FormatHex64(std::uint64_t value, char* out) {
  char all[32];
  std::memset(all + 16, 0, 16);
  const std::uint64_t high = HexDigits8(static_cast<std::uint32_t>(value >> 32));
  const std::uint64_t low = HexDigits8(static_cast<std::uint32_t>(value));
  std::memcpy(all, &high, 8);
  std::memcpy(all + 8, &low, 8);
  const int digits = value == 0 ? 1 : (67 - std::countl_zero(value)) / 4;
  std::memcpy(out, all + 16 - digits, 16);
  return digits;
}

}  // namespace tessaline
