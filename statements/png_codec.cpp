#include "statements/png_codec.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>

#include "core/failure.h"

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

// Widens the decoder's raw samples to 8-bit RGBA for the common 8-bit
// modes, where the codec's general conversion spends dozens of
// instructions a pixel. Returns false for any other mode (or a palette
// index past the palette), leaving the job to the codec.
bool WidenToRgba(unsigned char* out, const unsigned char* raw, std::size_t count,
                 const LodePNGColorMode& mode) {
  if (mode.colortype == LCT_PALETTE && mode.bitdepth <= 8) {
    // Indices of 1, 2, 4 or 8 bits, packed from the high bits down and run
    // on across row ends (the codec's raw rows carry no padding).
    const unsigned depth = mode.bitdepth;
    const unsigned mask = (1u << depth) - 1;
    std::size_t i = 0;
    for (const unsigned char* byte = raw; i < count; ++byte) {
      for (int shift = 8 - static_cast<int>(depth); shift >= 0 && i < count; shift -= static_cast<int>(depth), ++i) {
        const unsigned index = (*byte >> shift) & mask;
        if (index >= mode.palettesize) return false;
        std::memcpy(out + 4 * i, mode.palette + 4 * index, 4);
      }
    }
    return true;
  }
  if (mode.bitdepth != 8) return false;
  switch (mode.colortype) {
    case LCT_RGB: {
      const bool keyed = mode.key_defined != 0;
      for (std::size_t i = 0; i < count; ++i, raw += 3, out += 4) {
        out[0] = raw[0];
        out[1] = raw[1];
        out[2] = raw[2];
        out[3] = keyed && raw[0] == mode.key_r && raw[1] == mode.key_g && raw[2] == mode.key_b ? 0 : 255;
      }
      return true;
    }
    case LCT_GREY: {
      const bool keyed = mode.key_defined != 0;
      for (std::size_t i = 0; i < count; ++i, out += 4) {
        out[0] = out[1] = out[2] = raw[i];
        out[3] = keyed && raw[i] == mode.key_r ? 0 : 255;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void CodecBufferRelease::operator()(unsigned char* buffer) const { std::free(buffer); }

EncodedPng EncodeRgbaPng(const unsigned char* rgba, unsigned width, unsigned height) {
  unsigned char* out = nullptr;
  std::size_t size = 0;
  const unsigned error = lodepng_encode32(&out, &size, rgba, width, height);
  EncodedPng png;
  png.bytes.reset(out);  // released here on a failure too
  if (error != 0 || out == nullptr) throw Failure(kPngEncoderFailed);
  png.size = size;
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

  // The samples come out as the PNG stores them; the common modes are then
  // widened here, all others by the codec.
  state->decoder.color_convert = 0;
  unsigned char* rawOut = nullptr;
  const unsigned error = lodepng_decode(&rawOut, &width, &height, state.get(), png, size);
  CodecBuffer raw(rawOut);
  if (error != 0 || rawOut == nullptr) return std::nullopt;

  DecodedImage image;
  image.width = width;
  image.height = height;
  const LodePNGColorMode& mode = state->info_png.color;
  if (mode.colortype == LCT_RGBA && mode.bitdepth == 8) {
    image.rgba = std::move(raw);
    return image;
  }
  const std::size_t count = static_cast<std::size_t>(width) * height;
  image.rgba.reset(static_cast<unsigned char*>(std::malloc(count * 4 + 1)));
  if (!image.rgba) return std::nullopt;
  if (!WidenToRgba(image.rgba.get(), raw.get(), count, mode)) {
    LodePNGColorMode rgba;
    lodepng_color_mode_init(&rgba);  // 8-bit RGBA
    const unsigned converted = lodepng_convert(image.rgba.get(), raw.get(), &rgba, &mode, width, height);
    lodepng_color_mode_cleanup(&rgba);
    if (converted != 0) return std::nullopt;
  }
  return image;
}

}  // namespace tessaline
