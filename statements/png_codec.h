#pragma once
// PNG for the ICON statement and for picture files. Both ways are our own,
// a row at a time with zlib: encoding (png_encoder.cpp) holds a few rows
// besides the PNG it makes, and decoding (png_decoder.cpp) little more
// than the decoded picture, refusing one larger than the editor can hold
// before anything is inflated. The PNG codec (lodepng) only inspects a
// header here, and is the reference the tests compare with.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/failure.h"

namespace tessaline {

// The encoded PNG and the decoded picture are malloc'd buffers; this is
// the one place that frees them.
struct CodecBufferRelease {
  void operator()(unsigned char* buffer) const;
};
using CodecBuffer = std::unique_ptr<unsigned char[], CodecBufferRelease>;

struct EncodedPng {
  CodecBuffer bytes;
  std::size_t size = 0;
};

// What EncodeRgbaPng throws when it fails.
inline constexpr const char* kPngEncoderFailed = "The PNG encoder failed";
class PngEncoderFailed : public Failure {
 public:
  PngEncoderFailed() : Failure(kPngEncoderFailed) {}
};

// The encoder's input a row at a time, top row first: 4 x width bytes a
// row (R, G, B, A). The encoder reads the rows more than once (it looks
// the picture over before it writes it), so every ForEachRow starts again
// at the top.
class RgbaRows {
 public:
  virtual ~RgbaRows() = default;
  // Hands the rows to `row` until the last one or until it returns false.
  virtual void ForEachRow(const std::function<bool(const unsigned char* rgba)>& row) const = 0;
};

// Encodes width x height pixels of four bytes each (R, G, B, A, rows from
// the top). The PNG decodes back to exactly these samples, alpha included,
// also the colours of pixels whose alpha is 0. It is as small as is cheap
// to make: palette indices of 1 to 8 bits for a picture of at most 256
// colours, RGB when the alpha needs no channel of its own (every alpha
// 255, or one colour at alpha 0 that no opaque pixel has), RGBA otherwise;
// each row filtered as suits it best, and the image data deflated where
// that pays and stored as it is where it does not (noise).
//
// Memory: the PNG, a few rows and the deflater's state, whatever the
// picture's size.
//
// Throws PngEncoderFailed when memory runs out, and for a width or height
// of 0 or beyond 2^31 - 1, which no PNG can have. Nothing of the PNG is
// handed back then, neither a cut one nor an empty one.
EncodedPng EncodeRgbaPng(const unsigned char* rgba, unsigned width, unsigned height);

// The same PNG from rows handed out by `rows`, width x height of them: the
// encoder then holds the PNG and a few rows, never the picture. Fewer rows
// than `height` make it fail with PngEncoderFailed, as does memory running
// out while it reads them; anything else reading the rows throws passes on.
EncodedPng EncodeRgbaPng(const RgbaRows& rows, unsigned width, unsigned height);

struct DecodedImage {
  CodecBuffer rgba;  // width x height x 4 bytes: R, G, B, A, rows from the top
  unsigned width = 0;
  unsigned height = 0;
};

// Decodes a PNG to 8-bit RGBA, the same samples the codec's own decoding
// to 8-bit RGBA gives: 16-bit samples become their high byte, grey of 1 to 4
// bits is spread over 0-255, a transparency key makes matching pixels
// transparent, and a palette index past the palette gives opaque black.
//
// Nothing when the PNG is broken, or when its header announces a side
// longer than maxSide: that is checked first, and the chunk list is checked
// whole (lengths, checksums, the order and size of the palette, the
// transparency chunk and the image data, the end chunk) before the picture
// is allocated, as is image data too short to inflate to the picture.
// Image data that inflates to more or fewer bytes than the picture takes,
// or with anything after its zlib stream, is refused.
//
// Ancillary chunks other than the transparency chunk are skipped unread,
// checksum included: colour profiles, text and the rest never cost time
// nor make a PNG unreadable.
//
// Memory: the RGBA output, two rows of the PNG's samples and the inflater's
// window, whatever the PNG's depth or interlacing.
//
// Where the codec's own decoding decides otherwise, both ways on broken
// PNGs only: the codec reads some ancillary chunks (text, gamma, time,
// colour profiles and the like) and refuses a PNG where one of them is
// malformed or has a bad checksum; this decoder never looks at them. It in
// turn refuses what the PNG rules forbid but the codec lets pass: a palette
// or transparency chunk after the image data or given twice, image data
// chunks with another chunk between them, a palette in a grey PNG or of a
// length that is no multiple of 3, an end chunk with data, and chunk types
// that are not four letters. The two inflaters may also judge some damaged
// zlib streams differently (the codec compares its checksum with the last
// four bytes of the data, zlib with the four after the stream). Both refuse
// a PNG without its end chunk, and both ignore whatever follows it.
std::optional<DecodedImage> DecodeRgbaPng(const unsigned char* png, std::size_t size,
                                          unsigned maxSide);

// The same, each pixel's four bytes (R, G, B, A in that order) kept as one
// 32-bit word in memory order, so that a caller can turn them into colours
// in place: the pixels of a picture need no second buffer.
struct DecodedWords {
  std::vector<std::uint32_t> words;
  unsigned width = 0;
  unsigned height = 0;
};
std::optional<DecodedWords> DecodeRgbaPngWords(const unsigned char* png, std::size_t size, unsigned maxSide);

// A PNG decoded a row at a time, for a caller that never holds the whole
// picture: the same samples as DecodeRgbaPng, handed out top to bottom
// from the row-by-row loop that decodes the picture whole. The PNG's bytes
// must outlive the reader.
class PngRowReader {
 public:
  // The header and the chunk list checked as DecodeRgbaPng checks them;
  // nullptr where it would refuse them (a side longer than maxSide too).
  static std::unique_ptr<PngRowReader> Open(const unsigned char* png, std::size_t size, unsigned maxSide);
  ~PngRowReader();
  PngRowReader(const PngRowReader&) = delete;
  PngRowReader& operator=(const PngRowReader&) = delete;

  unsigned Width() const;
  unsigned Height() const;
  bool Interlaced() const;
  // Whether any pixel may have an alpha below 255: the PNG has an alpha
  // channel, a transparency key, or a palette entry that is not opaque.
  bool MayBeTranslucent() const;

  // Whether the image data inflates to exactly the picture's rows, each
  // behind a filter type that exists: all that decoding the rows could
  // still refuse once the chunks are sound, found by inflating alone.
  // Rows read after it said so spare the zlib checksum.
  bool ImageDataHolds();

  // Hands the rows, from the top, to `row`: width words each, a pixel's
  // R, G, B and A bytes in memory order as DecodedWords has them, valid
  // (and writable) during the call only. Stops after a row for which `row`
  // returns false. False when the image data turns out broken, after the
  // rows before the damage went out; and for an interlaced PNG, whose
  // rows come in seven passes over the picture, not from the top.
  bool ForEachRow(const std::function<bool(std::uint32_t* pixels)>& row) const;

 private:
  struct State;
  explicit PngRowReader(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

struct PngSize {
  unsigned width = 0;
  unsigned height = 0;
};

// The width and height a PNG's header announces; nothing when the bytes do
// not begin like a PNG. Tells a PNG that is too large from a broken one.
std::optional<PngSize> InspectPngSize(const unsigned char* png, std::size_t size);

}  // namespace tessaline
