#pragma once
// Reading hexadecimal digits back, for the statement readers: one at a
// time through a table, eight at a time in a 64-bit word, or sixteen in a
// vector register. Statements are
// megabytes of digits, and reading them one by one, each digit waiting for
// the one before, would be most of a reader's time.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/byte_swap.h"

#include "core/simd.h"

namespace tessaline {

// The value of each character as a hexadecimal digit (0-9, A-F, a-f), or -1
// for a character that is none.
inline constexpr auto kHexDigitValues = [] {
  std::array<std::int8_t, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c) values[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) values[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) values[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return values;
}();

inline int HexDigitValue(char c) { return kHexDigitValues[static_cast<unsigned char>(c)]; }

static_assert(std::endian::native == std::endian::little, "words are loaded little-endian");

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;

// Eight characters as one word, the first in the lowest byte.
inline std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// 0x80 in every byte of x that lies strictly between m and n (m, n <= 128),
// 0 in the others, bytes from 128 up included: a byte-wise range test that
// cannot carry or borrow from one byte into the next.
constexpr std::uint64_t BytesBetween(std::uint64_t x, unsigned m, unsigned n) {
  const std::uint64_t low7 = x & (kEachByte * 127);
  return (kEachByte * (127 + n) - low7) & ~x & (low7 + kEachByte * (127 - m)) & (kEachByte * 128);
}

struct HexWord {
  int digits;            // how many of the eight characters lead as hex digits
  std::uint64_t values;  // each byte the value of its digit (garbage past `digits`)
};

constexpr HexWord ReadHexWord(std::uint64_t chars) {
  const std::uint64_t decimal = BytesBetween(chars, '0' - 1, '9' + 1);
  const std::uint64_t letter = BytesBetween(chars | (kEachByte * 0x20), 'a' - 1, 'f' + 1);
  const std::uint64_t other = ~(decimal | letter) & (kEachByte * 128);
  const int digits = other == 0 ? 8 : std::countr_zero(other) / 8;
  // '0'-'9' hold their value in the low four bits, 'A'-'F' and 'a'-'f'
  // hold it less 9.
  return {digits, (chars & (kEachByte * 0x0F)) + (letter >> 7) * 9};
}

// Eight digit values (the first in the lowest byte) paired into four bytes
// in the same order: the first byte from the first two digits, the first
// of them its high half.
constexpr std::uint32_t PairDigits(std::uint64_t v) {
  v = ((v & 0x000F000F000F000Full) << 4) | ((v >> 8) & 0x000F000F000F000Full);
  v = (v | (v >> 8)) & 0x0000FFFF0000FFFFull;
  v = (v | (v >> 16)) & 0x00000000FFFFFFFFull;
  return static_cast<std::uint32_t>(v);
}

// Eight digit values (the first in the lowest byte) as one number, the
// first digit the most significant.
constexpr std::uint32_t PackDigits(std::uint64_t v) { return ByteSwap32(PairDigits(v)); }

// A mask of the `count` lowest bytes of a word (count from 0 to 8).
constexpr std::uint64_t LowBytes(int count) { return count >= 8 ? ~0ull : (1ull << (8 * count)) - 1; }

// The leading hexadecimal digits of 16 readable characters: how many lead
// (16 when all do) and the number they make.
struct LeadingDigits {
  int count;
  std::uint64_t value;
};

// Portable: two words of eight.
inline LeadingDigits ReadLeadingDigits16Portable(const char* p) {
  const HexWord high = ReadHexWord(Load8(p));
  HexWord low{0, 0};
  if (high.digits == 8) low = ReadHexWord(Load8(p + 8));
  const int count = high.digits + low.digits;
  if (count == 0) return {0, 0};
  const std::uint64_t all = (std::uint64_t{PackDigits(high.values & LowBytes(high.digits))} << 32) |
                            PackDigits(low.values & LowBytes(low.digits));
  return {count, all >> (4 * (16 - count))};
}

#ifdef TESSALINE_SSE2
// All 16 at once in one vector register (every x86-64 processor has SSE2).
inline LeadingDigits ReadLeadingDigits16Sse2(const char* p) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Signed compares: characters from 128 up are negative and fail both.
  const __m128i folded = _mm_or_si128(chars, _mm_set1_epi8(0x20));  // 'A'-'F' to 'a'-'f'
  const __m128i decimal = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('0' - 1)),
                                        _mm_cmplt_epi8(chars, _mm_set1_epi8('9' + 1)));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(folded, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(folded, _mm_set1_epi8('f' + 1)));
  const auto hexMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(decimal, letter)));
  const int count = std::countr_one(hexMask);
  if (count == 0) return {0, 0};
  // Digit values, as in ReadHexWord, and zeros after the leading run.
  __m128i values = _mm_add_epi8(_mm_and_si128(chars, _mm_set1_epi8(0x0F)), _mm_and_si128(letter, _mm_set1_epi8(9)));
  const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  values = _mm_and_si128(values, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count)), index));
  // Pairs of digits into bytes, the first of each pair the high half, then
  // the eight bytes side by side.
  const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4),
                                     _mm_srli_epi16(values, 8));
  const __m128i bytes = _mm_packus_epi16(pairs, pairs);
  const std::uint64_t all = ByteSwap64(static_cast<std::uint64_t>(_mm_cvtsi128_si64(bytes)));
  return {count, all >> (4 * (16 - count))};
}
#endif

inline LeadingDigits ReadLeadingDigits16(const char* p) {
#ifdef TESSALINE_SSE2
  return ReadLeadingDigits16Sse2(p);
#else
  return ReadLeadingDigits16Portable(p);
#endif
}

// "12345678", "9aBcDeF0" and "12:45678" as loaded words.
static_assert(ReadHexWord(0x3837363534333231ull).digits == 8);
static_assert(PackDigits(ReadHexWord(0x3837363534333231ull).values) == 0x12345678u);
static_assert(PackDigits(ReadHexWord(0x3046654463426139ull).values) == 0x9ABCDEF0u);
static_assert(PairDigits(ReadHexWord(0x3046654463426139ull).values) == 0xF0DEBC9Au);
static_assert(ReadHexWord(0x38373635343A3231ull).digits == 2);

}  // namespace tessaline
