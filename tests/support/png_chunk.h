#pragma once
// Putting PNGs together by hand in tests, for what no encoder writes: a
// chunk with its length, type, data and a good checksum.

#include <lodepng.h>

#include <cstdint>
#include <iterator>
#include <vector>

namespace tessaline::test {

inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

inline void PutPngChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(data.size() >> shift));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const unsigned crc = lodepng_crc32(png.data() + start, png.size() - start);
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(crc >> shift));
}

// The header chunk's data: the sides, then depth, colour type and methods 0
// (no interlacing).
inline std::vector<std::uint8_t> PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                                           std::uint8_t colourType) {
  std::vector<std::uint8_t> header;
  for (const std::uint32_t side : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(side >> shift));
  header.insert(header.end(), {depth, colourType, 0, 0, 0});
  return header;
}

// A PNG of the header and the zlib stream of its image data, in one chunk.
inline std::vector<std::uint8_t> AssemblePng(const std::vector<std::uint8_t>& header,
                                             const std::vector<std::uint8_t>& imageData) {
  std::vector<std::uint8_t> png(std::begin(kPngSignature), std::end(kPngSignature));
  PutPngChunk(png, "IHDR", header);
  PutPngChunk(png, "IDAT", imageData);
  PutPngChunk(png, "IEND", {});
  return png;
}

}  // namespace tessaline::test
