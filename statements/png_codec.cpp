#include "statements/png_codec.h"

#include <lodepng.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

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

constexpr std::size_t kSignatureSize = 8;
// Length, type and checksum around each chunk's data.
constexpr std::size_t kChunkOverhead = 12;

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

bool IsChunk(const unsigned char* chunk, const char (&type)[5]) { return std::memcmp(chunk + 4, type, 4) == 0; }

// Whether the chunk list (walked by lengths alone, up to the end of the
// bytes or a length that runs past it) holds a colour profile.
bool HasProfile(const unsigned char* png, std::size_t size) {
  for (std::size_t at = kSignatureSize; size - at >= kChunkOverhead;) {
    const std::size_t length = BigEndian32(png + at);
    if (length > size - at - kChunkOverhead) return false;
    if (IsChunk(png + at, "iCCP")) return true;
    at += kChunkOverhead + length;
  }
  return false;
}

// The PNG without its colour profiles, every other chunk copied whole with
// its checksum. The decoder inflates every colour profile it meets, up to
// 16 MB each and any number of them, which a PNG of a few megabytes can
// turn into minutes; without them it never sees one. Only the profiles go:
// the decoder still checks the other chunks as it would in a PNG without a
// profile, so a profile never decides whether a PNG is read.
std::vector<unsigned char> WithoutProfiles(const unsigned char* png, std::size_t size) {
  std::vector<unsigned char> out(png, png + kSignatureSize);
  std::size_t at = kSignatureSize;
  while (size - at >= kChunkOverhead) {
    const std::size_t length = BigEndian32(png + at);
    if (length > size - at - kChunkOverhead) break;
    if (!IsChunk(png + at, "iCCP")) out.insert(out.end(), png + at, png + at + kChunkOverhead + length);
    at += kChunkOverhead + length;
  }
  // Whatever does not form a whole chunk is left for the decoder to refuse.
  out.insert(out.end(), png + at, png + size);
  return out;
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

std::optional<PngSize> InspectPngSize(const unsigned char* png, std::size_t size) {
  CodecState state;
  PngSize found;
  if (lodepng_inspect(&found.width, &found.height, state.get(), png, size) != 0) return std::nullopt;
  return found;
}

std::optional<DecodedImage> DecodeRgbaPng(const unsigned char* png, std::size_t size,
                                          unsigned maxSide) {
  CodecState state;
  unsigned width = 0;
  unsigned height = 0;
  if (lodepng_inspect(&width, &height, state.get(), png, size) != 0) return std::nullopt;
  if (width > maxSide || height > maxSide) return std::nullopt;

  std::vector<unsigned char> stripped;
  if (HasProfile(png, size)) {
    stripped = WithoutProfiles(png, size);
    png = stripped.data();
    size = stripped.size();
  }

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
