#pragma once
// The PNG codec behind the ICON statement, wrapped so that its buffers are
// always released with the release that matches its allocator, and so that
// a PNG announcing a picture larger than the editor can hold is refused
// before anything is inflated.

#include <cstddef>
#include <memory>
#include <optional>

namespace tessaline {

// The codec allocates with malloc and has no release of its own in every
// build; this is the one place that frees its buffers.
struct CodecBufferRelease {
  void operator()(unsigned char* buffer) const;
};
using CodecBuffer = std::unique_ptr<unsigned char[], CodecBufferRelease>;

struct EncodedPng {
  CodecBuffer bytes;
  std::size_t size = 0;  // 0 when the codec handed back nothing
};

// Encodes width x height pixels of four bytes each (R, G, B, A, rows from
// the top). The PNG decodes back to exactly these samples, alpha included,
// also the colours of pixels whose alpha is 0. The codec's result is not
// examined: on a failure the PNG is what it handed back, usually nothing.
EncodedPng EncodeRgbaPng(const unsigned char* rgba, unsigned width, unsigned height);

struct DecodedImage {
  CodecBuffer rgba;  // width x height x 4 bytes: R, G, B, A, rows from the top
  unsigned width = 0;
  unsigned height = 0;
};

// Decodes a PNG to 8-bit RGBA. Nothing when the codec refuses the bytes, or
// when the PNG's header announces a side longer than maxSide: that is
// checked first, and the inflated data is capped to what a picture of the
// announced size needs, so hostile input never makes the codec allocate
// beyond that bound. Colour profiles play no part: a PNG that carries one is
// decoded as if it had none, so that no amount of profile data costs time
// and a damaged profile does not stop the picture. Every other chunk is
// checked by the codec alike with or without a profile; text chunks are
// never inflated.
std::optional<DecodedImage> DecodeRgbaPng(const unsigned char* png, std::size_t size,
                                          unsigned maxSide);

struct PngSize {
  unsigned width = 0;
  unsigned height = 0;
};

// The width and height a PNG's header announces; nothing when the bytes do
// not begin like a PNG. Tells a PNG that is too large from a broken one.
std::optional<PngSize> InspectPngSize(const unsigned char* png, std::size_t size);

}  // namespace tessaline
