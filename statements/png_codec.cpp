#include "statements/png_codec.h"

#include <lodepng.h>

#include <cstdlib>

namespace tessaline {
namespace {

// Owns a codec state for one call.
class CodecState {
 public:
  CodecState() { lodepng_state_init(&state_); }
  ~CodecState() { lodepng_state_cleanup(&state_); }
  CodecState(const CodecState&) = delete;
  CodecState& operator=(const CodecState&) = delete;
  LodePNGState* operator->() { return &state_; }
  LodePNGState* get() { return &state_; }

 private:
  LodePNGState state_;
};

// The most bytes that the compressed image data of a width x height PNG of
// the given colour mode can inflate to: the samples, one filter byte per
// row, and for an interlaced image at most one filter byte and one partial
// byte more per row of each of its seven passes.
std::size_t InflatedBound(unsigned width, unsigned height, const LodePNGColorMode& mode) {
  const std::size_t bitsPerRow = static_cast<std::size_t>(width) * lodepng_get_bpp(&mode);
  return static_cast<std::size_t>(height) * ((bitsPerRow + 7) / 8 + 1) +
         14 * (static_cast<std::size_t>(height) + 1);
}

}  // namespace

void CodecBufferRelease::operator()(unsigned char* buffer) const { std::free(buffer); }

EncodedPng EncodeRgbaPng(const unsigned char* rgba, unsigned width, unsigned height) {
  unsigned char* out = nullptr;
  std::size_t size = 0;
  lodepng_encode32(&out, &size, rgba, width, height);
  EncodedPng png;
  png.bytes.reset(out);
  png.size = out != nullptr ? size : 0;
  return png;
}

std::optional<DecodedImage> DecodeRgbaPng(const unsigned char* png, std::size_t size,
                                          unsigned maxSide) {
  CodecState state;
  unsigned width = 0;
  unsigned height = 0;
  if (lodepng_inspect(&width, &height, state.get(), png, size) != 0) return std::nullopt;
  if (width > maxSide || height > maxSide) return std::nullopt;

  state->info_raw.colortype = LCT_RGBA;
  state->info_raw.bitdepth = 8;
  state->decoder.zlibsettings.max_output_size =
      InflatedBound(width, height, state->info_png.color);
  state->decoder.read_text_chunks = 0;  // text and other extras are never used

  unsigned char* out = nullptr;
  const unsigned error = lodepng_decode(&out, &width, &height, state.get(), png, size);
  DecodedImage image;
  image.rgba.reset(out);
  if (error != 0 || out == nullptr) return std::nullopt;
  image.width = width;
  image.height = height;
  return image;
}

}  // namespace tessaline
