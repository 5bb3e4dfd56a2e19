#pragma once
// Hexadecimal text helpers for the statement writers.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/byte_swap.h"
#include "core/simd.h"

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

// The sixteen upper-case digits of x, most significant first, as the bytes
// of two 64-bit words in memory order: the first eight digits, then the
// last eight. Portable: two words of HexDigits8.
struct HexDigits16 {
  std::uint64_t first;
  std::uint64_t last;
};
inline HexDigits16 HexDigits16Portable(std::uint64_t x) {
  return {HexDigits8(static_cast<std::uint32_t>(x >> 32)), HexDigits8(static_cast<std::uint32_t>(x))};
}

#ifdef TESSALINE_SSE2
// All sixteen at once in one vector register.
inline HexDigits16 HexDigits16Sse2(std::uint64_t x) {
  // The bytes most significant first, each split into its high and low
  // nibble side by side.
  const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(ByteSwap64(x)));
  const __m128i low4 = _mm_set1_epi8(0x0F);
  const __m128i nibbles = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low4), _mm_and_si128(bytes, low4));
  // '0'..'9', and 'A'..'F' seven characters further on.
  const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('A' - '9' - 1));
  const __m128i chars = _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
  return {static_cast<std::uint64_t>(_mm_cvtsi128_si64(chars)),
          static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(chars, chars)))};
}
#endif

inline HexDigits16 HexDigits16Of(std::uint64_t x) {
#ifdef TESSALINE_SSE2
  return HexDigits16Sse2(x);
#else
  return HexDigits16Portable(x);
#endif
}

// The digits of UInt64ToHex(value), as sixteen bytes to store whole: the
// digits, then zeros.
struct Hex64Text {
  __extension__ unsigned __int128 bytes;  // the first digit in the lowest byte
  int digits;
};

inline Hex64Text Hex64TextOf(std::uint64_t value) {
  __extension__ using Bytes16 = unsigned __int128;
  const HexDigits16 all = HexDigits16Of(value);
  const int digits = value == 0 ? 1 : (67 - std::countl_zero(value)) / 4;
  // The sixteen digits as one number whose lowest byte is the first digit,
  // shifted down past the leading zeros, in registers: cutting them off in
  // memory would read back the two words just stored across their seam,
  // which the processor cannot forward and waits for.
  return {(Bytes16{all.last} << 64 | all.first) >> (8 * (16 - digits)), digits};
}

// Writes the digits of UInt64ToHex(value) to `out` and returns their count.
// It stores 16 bytes at `out` whatever the count: `out` needs that room.
inline int FormatHex64(std::uint64_t value, char* out) {
  const Hex64Text text = Hex64TextOf(value);
  std::memcpy(out, &text.bytes, 16);
  return text.digits;
}

}  // namespace tessaline
