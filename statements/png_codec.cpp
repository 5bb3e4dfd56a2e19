#include "statements/png_codec.h"

#include <lodepng.h>

#include <cstdlib>

// EncodeRgbaPng and DecodeRgbaPng live in png_encoder.cpp and
// png_decoder.cpp: they write and read the rows themselves, with zlib, and
// need nothing from the codec. What is left here is the header inspection.

namespace tessaline {
namespace {

// Owns a codec state for one call.
class CodecState {
 public:
  CodecState() { lodepng_state_init(&state_); }
  ~CodecState() { lodepng_state_cleanup(&state_); }
  CodecState(const CodecState&) = delete;
  CodecState& operator=(const CodecState&) = delete;
  LodePNGState* get() { return &state_; }

 private:
  LodePNGState state_;
};

}  // namespace

void CodecBufferRelease::operator()(unsigned char* buffer) const { std::free(buffer); }

std::optional<PngSize> InspectPngSize(const unsigned char* png, std::size_t size) {
  CodecState state;
  PngSize found;
  if (lodepng_inspect(&found.width, &found.height, state.get(), png, size) != 0) return std::nullopt;
  return found;
}

}  // namespace tessaline
