// OpenImageRows, the converter's way into a picture file, where it can
// refuse what DecodeImage refuses only by reading every pixel first.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "statements/image_files.h"
#include "tests/support/png_chunk.h"

namespace tessaline {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An 8-bit RGBA PNG of w x h whose pixel i (row by row) is pixel(i), its
// image data stored without compression.
template <class PixelOf>
Bytes StoredRgbaPng(std::uint32_t w, std::uint32_t h, PixelOf pixel) {
  Bytes rows;
  rows.reserve((std::size_t{4} * w + 1) * h);
  std::uint32_t i = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    rows.push_back(0);
    for (std::uint32_t x = 0; x < w; ++x, ++i) {
      const std::uint32_t rgba = pixel(i);
      for (int k = 0; k < 4; ++k) rows.push_back(static_cast<std::uint8_t>(rgba >> (8 * k)));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Bytes data(size);
  EXPECT_EQ(compress2(data.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 0), Z_OK);
  data.resize(size);
  return test::AssemblePng(test::PngHeader(w, h, 8, 6), data);
}

std::string Refusal(const std::function<void()>& open) {
  try {
    open();
    return "opened";
  } catch (const Failure& f) {
    return f.what();
  }
}

// DecodeImage marks a PNG's transparent pixels with a colour no opaque pixel
// has, and refuses a PNG whose opaque pixels use all 16.7 million colours
// when it has transparent ones. The rows need no such colour, but refuse the
// same PNG the same way before the first row: 4097 x 4096 pixels, every
// colour once and the rest transparent. Without its last colour, the PNG
// opens, and its transparent pixels are still told from every colour.
TEST(OpenImageRows, RefusesAsDecodeImageDoesAPngThatUsesEveryColour) {
  constexpr std::uint32_t kColors = 1u << 24;
  for (const bool everyColour : {true, false}) {
    SCOPED_TRACE(everyColour ? "every colour" : "all but the last colour");
    const Bytes png = StoredRgbaPng(4097, 4096, [&](std::uint32_t i) {
      return i < kColors - (everyColour ? 0 : 1) ? 0xFF000000u | i : 0x7F123456u;
    });
    const std::string expected =
        everyColour ? "The PNG uses every colour; its transparent pixels cannot be marked" : "opened";
    EXPECT_EQ(Refusal([&] { DecodeImage(png, TransparentMarker); }), expected);
    EXPECT_EQ(Refusal([&] {
                const auto rows = OpenImageRows(png, TransparentMarker);
                EXPECT_GT(rows->TransparentColor(), kRgbMask);
              }),
              expected);
  }
}

}  // namespace
}  // namespace tessaline
