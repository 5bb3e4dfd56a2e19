#include "statements/png_codec.h"

#include <lodepng.h>

#include <cstdlib>

// DecodeRgbaPng lives in png_decoder.cpp: it reads the rows itself, with
// zlib, and needs nothing from the codec.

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
  LodePNGState* get() { return &state_; }

 private:
  LodePNGState state_;
};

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

std::optional<PngSize> InspectPngSize(const unsigned char* png, std::size_t size) {
  CodecState state;
  PngSize found;
  if (lodepng_inspect(&found.width, &found.height, state.get(), png, size) != 0) return std::nullopt;
  return found;
}

}  // namespace tessaline
