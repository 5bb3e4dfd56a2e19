#pragma once
// Builds small BMP files in memory for the reader's tests: the fields are
// set one by one, so a test can damage exactly the one it is about.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/color.h"

namespace tessaline::test {

struct BmpFields {
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;  // 12: the core header with 16-bit sides
  std::uint16_t planes = 1;
  std::uint32_t colorCount = 0;        // the header's field (not in the core header)
  std::vector<ColorValue> palette{};   // the colour table written
  std::vector<std::uint32_t> masks{};  // after a 40-byte header, inside larger ones
  // The file header's pixel offset; by default, right after the colour table.
  std::optional<std::uint32_t> offset{};
  std::vector<std::uint8_t> pixels{};  // the pixel data as stored
};

inline void PutU16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}
inline void SetU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::vector<std::uint8_t> MakeBmp(const BmpFields& s) {
  std::vector<std::uint8_t> b = {'B', 'M'};
  PutU32(b, 0);  // file size, filled in below
  PutU32(b, 0);  // reserved
  PutU32(b, 0);  // pixel offset, filled in below
  PutU32(b, s.headerSize);
  const bool core = s.headerSize == 12;
  if (core) {
    PutU16(b, static_cast<std::uint32_t>(s.width));
    PutU16(b, static_cast<std::uint32_t>(s.height));
    PutU16(b, s.planes);
    PutU16(b, s.bitCount);
  } else {
    std::vector<std::uint8_t> h;
    PutU32(h, static_cast<std::uint32_t>(s.width));
    PutU32(h, static_cast<std::uint32_t>(s.height));
    PutU16(h, s.planes);
    PutU16(h, s.bitCount);
    PutU32(h, s.compression);
    PutU32(h, static_cast<std::uint32_t>(s.pixels.size()));
    PutU32(h, 2835);  // 72 dpi
    PutU32(h, 2835);
    PutU32(h, s.colorCount);
    PutU32(h, 0);
    if (s.headerSize > 40) {
      for (std::uint32_t m : s.masks) PutU32(h, m);
    }
    h.resize(s.headerSize - 4, 0);  // a shorter header just drops the later fields
    b.insert(b.end(), h.begin(), h.end());
    if (s.headerSize <= 40) {
      for (std::uint32_t m : s.masks) PutU32(b, m);
    }
  }
  for (ColorValue c : s.palette) {
    b.push_back(BlueOf(c));
    b.push_back(GreenOf(c));
    b.push_back(RedOf(c));
    if (!core) b.push_back(0);
  }
  SetU32(b, 10, s.offset.value_or(static_cast<std::uint32_t>(b.size())));
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  SetU32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// Packs rows of pixel values (indices, or 16/24/32-bit words) as stored:
// the first row given is the first stored; each row padded to 32 bits.
inline std::vector<std::uint8_t> PackRows(int bitCount,
                                          const std::vector<std::vector<std::uint32_t>>& rows) {
  std::vector<std::uint8_t> out;
  for (const auto& row : rows) {
    std::vector<std::uint8_t> bytes;
    if (bitCount < 8) {
      bytes.assign((row.size() * bitCount + 7) / 8, 0);
      for (std::size_t x = 0; x < row.size(); ++x) {
        const std::size_t bit = x * bitCount;
        bytes[bit / 8] |= static_cast<std::uint8_t>(row[x] << (8 - bitCount - bit % 8));
      }
    } else {
      for (std::uint32_t v : row)
        for (int i = 0; i < bitCount / 8; ++i)
          bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

}  // namespace tessaline::test
