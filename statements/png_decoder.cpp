// DecodeRgbaPng: a PNG decoded a row at a time, straight into 8-bit RGBA.
//
// A PNG's image data is one zlib stream of filtered rows. Inflated whole it
// is larger than the picture itself: a 16-bit RGBA picture of 8192 x 8192
// is half a gigabyte of rows before a single pixel is converted. Here the
// stream is inflated one row at a time into a buffer of two rows (the row
// and the one above it, which the filters refer to), and each row is
// converted into the RGBA output as soon as it is unfiltered. What a load
// costs is then the RGBA output, the input, two rows and the inflater's
// 32 KiB window.
//
// The chunks are walked once before anything is allocated: the header, the
// palette, the transparency chunk and the image data are checked against
// the PNG rules (and their checksums), every other ancillary chunk is
// skipped unread, so that colour profiles and compressed text never cost
// anything.
//
// The samples come out as the PNG codec (lodepng) decodes them to
// 8-bit RGBA (the tests compare the two on every colour type and depth): a
// 16-bit sample gives its high byte, a grey sample of 1, 2 or 4 bits is
// scaled to 0-255, a transparency key is compared with the full sample, and
// a palette index past the palette gives opaque black.

// zlib's input pointer is a pointer to const bytes with this.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "statements/png_codec.h"

#include "core/simd.h"

namespace tessaline {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kSignatureSize = sizeof kSignature;
// Length, type and checksum around each chunk's data.
constexpr std::size_t kChunkOverhead = 12;
// Chunk lengths and the picture's sides are 31-bit numbers.
constexpr std::uint32_t kLargestNumber = 0x7FFFFFFF;

std::uint32_t BigEndian32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

constexpr std::uint32_t TypeCode(const char (&name)[5]) {
  return std::uint32_t(static_cast<unsigned char>(name[0])) << 24 |
         std::uint32_t(static_cast<unsigned char>(name[1])) << 16 |
         std::uint32_t(static_cast<unsigned char>(name[2])) << 8 | std::uint32_t(static_cast<unsigned char>(name[3]));
}
constexpr std::uint32_t kHeaderChunk = TypeCode("IHDR");
constexpr std::uint32_t kPaletteChunk = TypeCode("PLTE");
constexpr std::uint32_t kTransparencyChunk = TypeCode("tRNS");
constexpr std::uint32_t kDataChunk = TypeCode("IDAT");
constexpr std::uint32_t kEndChunk = TypeCode("IEND");

// The colour types of the header, by their numbers in the file.
enum ColourType : unsigned {
  kGrey = 0,
  kRgb = 2,
  kPalette = 3,
  kGreyAlpha = 4,
  kRgba = 6,
};

struct Chunk {
  std::uint32_t type = 0;
  std::uint32_t length = 0;
  const unsigned char* data = nullptr;  // the length bytes, followed by the checksum
};

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chunk at `at`, when the bytes hold all of it and it is well formed: a
// length of at most 31 bits and a type of four letters.
std::optional<Chunk> ChunkAt(const unsigned char* png, std::size_t size, std::size_t at) {
  if (at > size || size - at < kChunkOverhead) return std::nullopt;
  const unsigned char* p = png + at;
  Chunk chunk;
  chunk.length = BigEndian32(p);
  if (chunk.length > kLargestNumber || chunk.length > size - at - kChunkOverhead) return std::nullopt;
  for (int i = 4; i < 8; ++i)
    if (!IsLetter(p[i])) return std::nullopt;
  chunk.type = BigEndian32(p + 4);
  chunk.data = p + 8;
  return chunk;
}

// Whether the chunk's checksum (over its type and data) holds.
bool ChecksumHolds(const Chunk& chunk) {
  const unsigned char* typeAndData = chunk.data - 4;
  const uLong crc = crc32(0L, typeAndData, static_cast<uInt>(chunk.length + 4));
  return crc == BigEndian32(chunk.data + chunk.length);
}

// An ancillary chunk has a lower-case first letter; a decoder that does not
// know one may skip it, but not a critical one.
bool IsAncillary(std::uint32_t type) { return (type & 0x20000000u) != 0; }

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned depth = 0;  // bits per sample, or per palette index
  unsigned colourType = 0;
  bool interlaced = false;

  unsigned Channels() const {
    switch (colourType) {
      case kRgb: return 3;
      case kGreyAlpha: return 2;
      case kRgba: return 4;
      default: return 1;  // grey, palette
    }
  }
  unsigned BitsPerPixel() const { return Channels() * depth; }
};

bool DepthFitsColourType(unsigned depth, unsigned colourType) {
  switch (colourType) {
    case kGrey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case kPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case kRgb:
    case kGreyAlpha:
    case kRgba: return depth == 8 || depth == 16;
    default: return false;
  }
}

// The signature and the header chunk that must follow it, every field
// checked: sides of 1 to 2^31 - 1, a known colour type with one of its
// depths, compression and filter method 0, no interlacing or Adam-7.
std::optional<Header> ReadHeader(const unsigned char* png, std::size_t size) {
  if (size < kSignatureSize || std::memcmp(png, kSignature, kSignatureSize) != 0) return std::nullopt;
  const auto chunk = ChunkAt(png, size, kSignatureSize);
  if (!chunk || chunk->type != kHeaderChunk || chunk->length != 13 || !ChecksumHolds(*chunk)) return std::nullopt;
  const unsigned char* d = chunk->data;
  Header header;
  header.width = BigEndian32(d);
  header.height = BigEndian32(d + 4);
  header.depth = d[8];
  header.colourType = d[9];
  const unsigned compression = d[10], filter = d[11], interlace = d[12];
  if (header.width == 0 || header.width > kLargestNumber || header.height == 0 || header.height > kLargestNumber)
    return std::nullopt;
  if (!DepthFitsColourType(header.depth, header.colourType)) return std::nullopt;
  if (compression != 0 || filter != 0 || interlace > 1) return std::nullopt;
  header.interlaced = interlace == 1;
  return header;
}

// What the chunks after the header give the decoding.
struct ChunkFindings {
  // RGBA for each of the 256 possible indices; entries the palette does not
  // fill stay opaque black, which is what an index past the palette gives.
  std::array<unsigned char, 256 * 4> palette{};
  bool keyed = false;                   // a transparency key for grey and RGB
  std::array<std::uint32_t, 3> key{};  // grey, or red, green and blue, as full samples
  std::size_t firstData = 0;            // where the first image data chunk starts
  std::uint64_t dataBytes = 0;          // the image data chunks' lengths together
  // The last four bytes of the image data, across chunks: the zlib
  // stream's checksum, when the stream ends where the data does.
  std::uint32_t dataTail = 0;
};

// Walks the chunks after the header up to the end chunk, allocating
// nothing. The chunks that give the picture are checked against the PNG
// rules: one palette at most, before the image data, 1 to 256 entries of 3
// bytes, required for a palette image and forbidden for a grey one; one
// transparency chunk at most, after the palette and before the image data,
// of the length the colour type needs (at most one alpha per palette
// entry), and none for a type with an alpha channel; image data chunks one
// after the other; an end chunk without data. They and every critical
// chunk must carry a good checksum, and a critical chunk of an unknown type
// refuses the PNG. Other ancillary chunks are skipped unread, checksum
// included. Whatever follows the end chunk is ignored.
std::optional<ChunkFindings> WalkChunks(const unsigned char* png, std::size_t size, const Header& header) {
  ChunkFindings found;
  for (std::size_t i = 0; i < 256; ++i) found.palette[4 * i + 3] = 255;
  std::uint32_t paletteEntries = 0;
  bool transparency = false;
  enum { kBeforeData, kInData, kAfterData } data = kBeforeData;
  for (std::size_t at = kSignatureSize + kChunkOverhead + 13;;) {
    const auto chunk = ChunkAt(png, size, at);
    if (!chunk) return std::nullopt;  // the bytes end before the end chunk, or a chunk is broken
    const std::uint32_t type = chunk->type;
    if (!IsAncillary(type) || type == kTransparencyChunk) {
      if (!ChecksumHolds(*chunk)) return std::nullopt;
    }
    if (type == kDataChunk) {
      if (data == kAfterData) return std::nullopt;  // image data split by another chunk
      if (data == kBeforeData) {
        if (header.colourType == kPalette && paletteEntries == 0) return std::nullopt;
        found.firstData = at;
        data = kInData;
      }
      found.dataBytes += chunk->length;
      const std::uint32_t tail = chunk->length < 4 ? chunk->length : 4;
      for (std::uint32_t i = chunk->length - tail; i < chunk->length; ++i)
        found.dataTail = found.dataTail << 8 | chunk->data[i];
    } else {
      if (data == kInData) data = kAfterData;
      if (type == kEndChunk) {
        if (chunk->length != 0 || data == kBeforeData) return std::nullopt;
        return found;
      }
      if (type == kPaletteChunk) {
        const std::uint32_t entries = chunk->length / 3;
        const bool grey = header.colourType == kGrey || header.colourType == kGreyAlpha;
        if (paletteEntries > 0 || data != kBeforeData || grey || chunk->length % 3 != 0 || entries == 0 ||
            entries > 256)
          return std::nullopt;
        // The PLTE of an RGB image is only a suggestion for displays with
        // few colours: checked, but not used.
        for (std::uint32_t i = 0; i < entries; ++i) std::memcpy(&found.palette[4 * i], chunk->data + 3 * i, 3);
        paletteEntries = entries;
      } else if (type == kTransparencyChunk) {
        if (transparency || data != kBeforeData) return std::nullopt;
        const unsigned char* d = chunk->data;
        switch (header.colourType) {
          case kPalette:
            if (paletteEntries == 0 || chunk->length > paletteEntries) return std::nullopt;
            for (std::uint32_t i = 0; i < chunk->length; ++i) found.palette[4 * i + 3] = d[i];
            break;
          case kGrey:
            if (chunk->length != 2) return std::nullopt;
            found.keyed = true;
            found.key = {std::uint32_t{d[0]} << 8 | d[1], 0, 0};
            break;
          case kRgb:
            if (chunk->length != 6) return std::nullopt;
            found.keyed = true;
            for (int c = 0; c < 3; ++c) found.key[c] = std::uint32_t{d[2 * c]} << 8 | d[2 * c + 1];
            break;
          default:
            return std::nullopt;  // grey with alpha and RGBA carry their own alpha
        }
        transparency = true;
      } else if (!IsAncillary(type)) {
        return std::nullopt;  // a second header, or a critical chunk this decoder does not know
      }
    }
    at += kChunkOverhead + chunk->length;
  }
}

// The zlib stream's checksum (Adler-32) of `count` more bytes, as zlib's
// adler32 works it out. Portable: zlib's own, which takes a byte at a time.
std::uint32_t Adler32Portable(std::uint32_t adler, const unsigned char* bytes, std::size_t count) {
  return static_cast<std::uint32_t>(adler32_z(adler, bytes, count));
}

#ifdef TESSALINE_SSE2
// Sixteen bytes at a time in vector registers (every x86-64 processor has
// SSE2): the inflated rows of a large picture are hundreds of megabytes,
// and zlib's byte-by-byte sums took a fifth of decoding one.
//
// Over a run of n bytes b[0..n-1], the first sum grows by their total and
// the second by n times the first sum before the run plus each b[j] times
// n - j. In blocks of 16, n - j is 16 times the number of blocks after
// b[j]'s own plus 16 - (j mod 16): the first part comes from adding up the
// first sum as it stood before each block, the second from each block's
// bytes times 16 down to 1.
std::uint32_t Adler32Sse2(std::uint32_t adler, const unsigned char* bytes, std::size_t count) {
  constexpr std::uint32_t kBase = 65521;
  // The most bytes between two reductions modulo kBase with no sum passing
  // 32 bits, as zlib reckons it, in whole blocks.
  constexpr std::size_t kMostBlocks = 5552 / 16;
  std::uint32_t first = adler & 0xFFFF;
  std::uint32_t second = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsHigh = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsLow = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  auto sum = [](__m128i v) {  // the four 32-bit lanes together
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
  };
  while (count >= 16) {
    const std::size_t blocks = std::min(count / 16, kMostBlocks);
    __m128i totals = zero;   // the bytes' total, in two 64-bit lanes
    __m128i befores = zero;  // the totals as they stood before each block
    __m128i weighted = zero;
    for (std::size_t b = 0; b < blocks; ++b, bytes += 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      befores = _mm_add_epi32(befores, totals);
      totals = _mm_add_epi32(totals, _mm_sad_epu8(block, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(block, zero), weightsHigh));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(block, zero), weightsLow));
    }
    const std::uint64_t runBytes = 16 * std::uint64_t{blocks};
    const std::uint64_t total = sum(totals);
    second = static_cast<std::uint32_t>(
        (second + runBytes * first + 16 * std::uint64_t{sum(befores)} + sum(weighted)) % kBase);
    first = static_cast<std::uint32_t>((first + total) % kBase);
    count -= runBytes;
  }
  return Adler32Portable(second << 16 | first, bytes, count);
}
#endif

std::uint32_t Adler32(std::uint32_t adler, const unsigned char* bytes, std::size_t count) {
#ifdef TESSALINE_SSE2
  return Adler32Sse2(adler, bytes, count);
#else
  return Adler32Portable(adler, bytes, count);
#endif
}

// The image data as one zlib stream, read from the data chunks one after
// the other without copying them.
//
// The stream's checksum is worked out here, over what Read hands out, and
// compared with the last four bytes of the data (EndsHere allows nothing
// behind the stream): faster than zlib's own, and left out where
// `checksum` is false, for a stream already inflated once and found whole.
class DataStream {
 public:
  DataStream(const unsigned char* png, std::size_t size, const ChunkFindings& found, bool checksum)
      : png_(png), size_(size), next_(found.firstData), tail_(found.dataTail), checksum_(checksum) {
    ready_ = inflateInit(&z_) == Z_OK && inflateValidate(&z_, 0) == Z_OK;
  }
  ~DataStream() {
    if (ready_) inflateEnd(&z_);
  }
  DataStream(const DataStream&) = delete;
  DataStream& operator=(const DataStream&) = delete;

  // Fills `count` bytes with inflated data; false when the stream is
  // damaged or ends (or its chunks do) before them.
  bool Read(unsigned char* out, std::size_t count) {
    if (!ready_) return false;
    while (count > 0) {
      const auto piece = static_cast<uInt>(count < (1u << 30) ? count : (1u << 30));
      z_.next_out = out;
      z_.avail_out = piece;
      while (z_.avail_out > 0) {
        if (ended_ || !Inflate()) return false;
      }
      if (checksum_) adler_ = Adler32(adler_, out, piece);
      out += piece;
      count -= piece;
    }
    return true;
  }

  // Whether the stream ends right here, with a good checksum and with
  // nothing after it in its chunks: more image data than the picture
  // needs, or anything else behind the stream, refuses the PNG.
  bool EndsHere() {
    if (!ready_) return false;
    unsigned char extra = 0;
    while (!ended_) {
      z_.next_out = &extra;
      z_.avail_out = 1;
      if (!Inflate() || z_.avail_out == 0) return false;
    }
    return z_.avail_in == 0 && !NextChunk() && (!checksum_ || adler_ == tail_);
  }

 private:
  // One step of the inflater, taking the next chunk's bytes when those of
  // this one are used up.
  bool Inflate() {
    if (z_.avail_in == 0 && !NextChunk()) return false;
    const int result = inflate(&z_, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      ended_ = true;
      return true;
    }
    // A buffer error means no progress was possible, which with input and
    // room for output at hand only a broken stream causes.
    return result == Z_OK || (result == Z_BUF_ERROR && z_.avail_in == 0);
  }

  // Moves on to the next image data chunk that holds any bytes; false when
  // the chunk after the current one is not image data. The chunks were
  // checked by WalkChunks; ChunkAt keeps every step within the bytes.
  bool NextChunk() {
    for (;;) {
      const auto chunk = ChunkAt(png_, size_, next_);
      if (!chunk || chunk->type != kDataChunk) return false;
      next_ += kChunkOverhead + chunk->length;
      if (chunk->length > 0) {
        z_.next_in = chunk->data;
        z_.avail_in = chunk->length;
        return true;
      }
    }
  }

  const unsigned char* png_;
  std::size_t size_;
  std::size_t next_;  // the next chunk to read from
  std::uint32_t tail_;
  bool checksum_;
  std::uint32_t adler_ = 1;  // the checksum of no bytes
  z_stream z_{};
  bool ready_ = false;
  bool ended_ = false;
};

unsigned char PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<unsigned char>(a);
  return static_cast<unsigned char>(pb <= pc ? b : c);
}

// The filter types a row may name, 0 to 4.
constexpr unsigned kFilterTypes = 5;

// Undoes a row's filter in place. `above` is the row above it, unfiltered
// (zeros for the first row of the picture or of an Adam-7 pass); `step` the
// bytes per pixel, at least one. False for an unknown filter type.
bool Unfilter(unsigned filter, unsigned char* row, const unsigned char* above, std::size_t length, std::size_t step) {
  switch (filter) {
    case 0:  // none
      return true;
    case 1:  // sub: plus the byte one pixel to the left
      for (std::size_t i = step; i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - step]);
      return true;
    case 2:  // up: plus the byte above
      for (std::size_t i = 0; i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + above[i]);
      return true;
    case 3:  // average of left and above
      for (std::size_t i = 0; i < step && i < length; ++i)
        row[i] = static_cast<unsigned char>(row[i] + (above[i] >> 1));
      for (std::size_t i = step; i < length; ++i)
        row[i] = static_cast<unsigned char>(row[i] + ((row[i - step] + above[i]) >> 1));
      return true;
    case 4:  // Paeth: whichever of left, above and above-left is nearest to left + above - above-left
      for (std::size_t i = 0; i < step && i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + above[i]);
      for (std::size_t i = step; i < length; ++i)
        row[i] = static_cast<unsigned char>(row[i] + PaethPredictor(row[i - step], above[i], above[i - step]));
      return true;
    default:
      return false;
  }
}

// Converts `count` pixels of an unfiltered row to 8-bit RGBA, writing each
// `stride` bytes after the one before it.
class RowConverter {
 public:
  RowConverter(const Header& header, const ChunkFindings& found)
      : type_(header.colourType), depth_(header.depth), keyed_(found.keyed), key_(found.key),
        palette_(found.palette) {}

  void operator()(const unsigned char* in, std::size_t count, unsigned char* out, std::size_t stride) const {
    switch (type_) {
      case kGrey:
        if (depth_ < 8) return GreyBits(in, count, out, stride);
        if (depth_ == 8) {
          for (std::size_t i = 0; i < count; ++i, out += stride) Grey(out, in[i], in[i]);
        } else {
          for (std::size_t i = 0; i < count; ++i, in += 2, out += stride) Grey(out, in[0], Sample16(in));
        }
        return;
      case kRgb:
        if (depth_ == 8) {
          for (std::size_t i = 0; i < count; ++i, in += 3, out += stride) {
            Rgb(out, in[0], in[1], in[2], in[0], in[1], in[2]);
          }
        } else {
          for (std::size_t i = 0; i < count; ++i, in += 6, out += stride) {
            Rgb(out, in[0], in[2], in[4], Sample16(in), Sample16(in + 2), Sample16(in + 4));
          }
        }
        return;
      case kPalette:
        if (depth_ < 8) return PaletteBits(in, count, out, stride);
        for (std::size_t i = 0; i < count; ++i, out += stride) std::memcpy(out, &palette_[4 * in[i]], 4);
        return;
      case kGreyAlpha: {
        const std::size_t bytes = depth_ / 8;  // the high byte of each sample comes first
        for (std::size_t i = 0; i < count; ++i, in += 2 * bytes, out += stride) {
          out[0] = out[1] = out[2] = in[0];
          out[3] = in[bytes];
        }
        return;
      }
      case kRgba:
        if (depth_ == 8) {
          if (stride == 4) {
            std::memcpy(out, in, 4 * count);
          } else {
            for (std::size_t i = 0; i < count; ++i, in += 4, out += stride) std::memcpy(out, in, 4);
          }
        } else {
          for (std::size_t i = 0; i < count; ++i, in += 8, out += stride) {
            out[0] = in[0];
            out[1] = in[2];
            out[2] = in[4];
            out[3] = in[6];
          }
        }
        return;
      default:
        return;
    }
  }

 private:
  static std::uint32_t Sample16(const unsigned char* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

  // A grey pixel: its 8-bit value, and the full sample for the key.
  void Grey(unsigned char* out, unsigned char value, std::uint32_t sample) const {
    out[0] = out[1] = out[2] = value;
    out[3] = keyed_ && sample == key_[0] ? 0 : 255;
  }
  void Rgb(unsigned char* out, unsigned char r, unsigned char g, unsigned char b, std::uint32_t sr, std::uint32_t sg,
           std::uint32_t sb) const {
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = keyed_ && sr == key_[0] && sg == key_[1] && sb == key_[2] ? 0 : 255;
  }

  // The i-th value of `depth_` bits in a row packed from the high bits down.
  unsigned Packed(const unsigned char* in, std::size_t i) const {
    const std::size_t bit = i * depth_;
    const unsigned shift = 8 - depth_ - static_cast<unsigned>(bit % 8);
    return (in[bit / 8] >> shift) & ((1u << depth_) - 1);
  }

  // Grey of 1, 2 or 4 bits, spread over 0-255 (times 255, 85 or 17).
  void GreyBits(const unsigned char* in, std::size_t count, unsigned char* out, std::size_t stride) const {
    const unsigned scale = 255 / ((1u << depth_) - 1);
    for (std::size_t i = 0; i < count; ++i, out += stride) {
      const unsigned value = Packed(in, i);
      Grey(out, static_cast<unsigned char>(value * scale), value);
    }
  }

  void PaletteBits(const unsigned char* in, std::size_t count, unsigned char* out, std::size_t stride) const {
    for (std::size_t i = 0; i < count; ++i, out += stride) std::memcpy(out, &palette_[4 * Packed(in, i)], 4);
  }

  unsigned type_;
  unsigned depth_;
  bool keyed_;
  std::array<std::uint32_t, 3> key_;
  const std::array<unsigned char, 256 * 4>& palette_;
};

// A pass of the picture's rows: its first pixel and the steps between its
// pixels. A picture without interlacing is one pass over every pixel; an
// Adam-7 picture is seven.
struct Pass {
  unsigned x0, y0, dx, dy;
};
constexpr Pass kWholePicture[1] = {{0, 0, 1, 1}};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// How many of `side` pixels a pass starting at `first`, stepping by
// `step`, takes.
std::size_t PassSide(std::uint32_t side, unsigned first, unsigned step) {
  return side > first ? (std::size_t{side} - first + step - 1) / step : 0;
}

std::size_t RowBytes(std::size_t pixels, unsigned bitsPerPixel) { return (pixels * bitsPerPixel + 7) / 8; }

// The bytes of inflated image data the picture takes: each pass's rows, a
// filter byte and the packed samples each. A pass without pixels has no
// rows at all.
std::uint64_t ImageDataSize(const Header& header, const Pass* passes, std::size_t passCount) {
  std::uint64_t total = 0;
  for (std::size_t p = 0; p < passCount; ++p) {
    const std::size_t w = PassSide(header.width, passes[p].x0, passes[p].dx);
    const std::size_t h = PassSide(header.height, passes[p].y0, passes[p].dy);
    if (w > 0) total += std::uint64_t{h} * (1 + RowBytes(w, header.BitsPerPixel()));
  }
  return total;
}

// Deflate turns one bit into at most 129 bytes (a 258-byte copy takes a
// length code and a distance code of at least one bit each), so compressed
// data inflates to at most 1032 times its size. Image data too short for
// the picture is refused before the picture is allocated.
constexpr std::uint64_t kMostInflation = 1032;

}  // namespace

namespace {

// What a PNG is, once its header and chunks are known to be sound.
struct Checked {
  Header header;
  ChunkFindings found;
};

std::optional<Checked> Check(const unsigned char* png, std::size_t size, unsigned maxSide) {
  const auto header = ReadHeader(png, size);
  if (!header || header->width > maxSide || header->height > maxSide) return std::nullopt;
  const auto found = WalkChunks(png, size, *header);
  if (!found) return std::nullopt;
  const Pass* passes = header->interlaced ? kAdam7 : kWholePicture;
  const std::size_t passCount = header->interlaced ? 7 : 1;
  if (ImageDataSize(*header, passes, passCount) > kMostInflation * found->dataBytes) return std::nullopt;
  return Checked{*header, *found};
}

// Where DecodeRows puts the pixels: `out` is the whole picture, width x
// height x 4 bytes; or, with `rowDone`, a single row of width x 4 bytes
// that each row of a picture without interlacing is converted into and
// then handed to rowDone, which returns false to stop the decoding there.
struct RowTarget {
  unsigned char* out = nullptr;
  const std::function<bool(unsigned char* row)>* rowDone = nullptr;
};

// Reads the image data a row at a time. With a target, each row is
// unfiltered and converted into it; without one, the rows are only
// inflated and their filter types looked at, which checks all that
// decoding them could still refuse at the cost of the inflating alone.
// False when the image data is broken; a stop that rowDone asks for is no
// failure. `checksum` false skips the zlib checksum, for image data
// already found whole.
bool DecodeRows(const unsigned char* png, std::size_t size, const Checked& checked, const RowTarget* target,
                bool checksum = true) {
  const Header& header = checked.header;
  const Pass* passes = header.interlaced ? kAdam7 : kWholePicture;
  const std::size_t passCount = header.interlaced ? 7 : 1;
  const std::size_t width = header.width;

  // Two rows, each behind its filter byte: the one being read and the one
  // above it.
  const unsigned bits = header.BitsPerPixel();
  const std::size_t widest = 1 + RowBytes(width, bits);
  std::vector<unsigned char> rows(2 * widest);
  unsigned char* row = rows.data();
  unsigned char* above = rows.data() + widest;
  const std::size_t step = bits < 8 ? 1 : bits / 8;  // the filters' distance to the pixel on the left

  DataStream stream(png, size, checked.found, checksum);
  const RowConverter convert(header, checked.found);
  for (std::size_t p = 0; p < passCount; ++p) {
    const Pass& pass = passes[p];
    const std::size_t passWidth = PassSide(header.width, pass.x0, pass.dx);
    const std::size_t passHeight = PassSide(header.height, pass.y0, pass.dy);
    if (passWidth == 0 || passHeight == 0) continue;
    const std::size_t length = RowBytes(passWidth, bits);
    std::memset(above, 0, 1 + length);
    for (std::size_t r = 0; r < passHeight; ++r) {
      if (!stream.Read(row, 1 + length)) return false;
      if (target == nullptr) {
        if (row[0] >= kFilterTypes) return false;
        continue;
      }
      if (!Unfilter(row[0], row + 1, above + 1, length, step)) return false;
      const std::size_t y = pass.y0 + r * pass.dy;
      unsigned char* const line = target->rowDone ? target->out : target->out + 4 * y * width;
      convert(row + 1, passWidth, line + 4 * std::size_t{pass.x0}, 4 * std::size_t{pass.dx});
      if (target->rowDone && !(*target->rowDone)(line)) return true;
      std::swap(row, above);
    }
  }
  return stream.EndsHere();
}

}  // namespace

std::optional<DecodedImage> DecodeRgbaPng(const unsigned char* png, std::size_t size, unsigned maxSide) {
  const auto checked = Check(png, size, maxSide);
  if (!checked) return std::nullopt;
  DecodedImage image;
  image.width = checked->header.width;
  image.height = checked->header.height;
  image.rgba.reset(static_cast<unsigned char*>(std::malloc(std::size_t{image.width} * image.height * 4)));
  if (!image.rgba) return std::nullopt;
  const RowTarget target{image.rgba.get()};
  if (!DecodeRows(png, size, *checked, &target)) return std::nullopt;
  return image;
}

std::optional<DecodedWords> DecodeRgbaPngWords(const unsigned char* png, std::size_t size, unsigned maxSide) {
  const auto checked = Check(png, size, maxSide);
  if (!checked) return std::nullopt;
  DecodedWords image;
  image.width = checked->header.width;
  image.height = checked->header.height;
  image.words.resize(std::size_t{image.width} * image.height);
  const RowTarget target{reinterpret_cast<unsigned char*>(image.words.data())};
  if (!DecodeRows(png, size, *checked, &target)) return std::nullopt;
  return image;
}

struct PngRowReader::State {
  const unsigned char* png;
  std::size_t size;
  Checked checked;
  bool dataHolds = false;  // ImageDataHolds found the image data whole
};

PngRowReader::PngRowReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
PngRowReader::~PngRowReader() = default;

std::unique_ptr<PngRowReader> PngRowReader::Open(const unsigned char* png, std::size_t size, unsigned maxSide) {
  auto checked = Check(png, size, maxSide);
  if (!checked) return nullptr;
  return std::unique_ptr<PngRowReader>(new PngRowReader(std::make_unique<State>(State{png, size, *checked})));
}

unsigned PngRowReader::Width() const { return state_->checked.header.width; }
unsigned PngRowReader::Height() const { return state_->checked.header.height; }
bool PngRowReader::Interlaced() const { return state_->checked.header.interlaced; }

bool PngRowReader::MayBeTranslucent() const {
  const Header& header = state_->checked.header;
  const ChunkFindings& found = state_->checked.found;
  if (header.colourType == kGreyAlpha || header.colourType == kRgba || found.keyed) return true;
  if (header.colourType != kPalette) return false;
  for (std::size_t i = 0; i < 256; ++i)
    if (found.palette[4 * i + 3] != 255) return true;
  return false;
}

bool PngRowReader::ImageDataHolds() {
  state_->dataHolds = DecodeRows(state_->png, state_->size, state_->checked, nullptr);
  return state_->dataHolds;
}

bool PngRowReader::ForEachRow(const std::function<bool(std::uint32_t* pixels)>& row) const {
  if (Interlaced()) return false;
  std::vector<std::uint32_t> pixels(Width());
  const std::function<bool(unsigned char*)> rowDone = [&](unsigned char*) { return row(pixels.data()); };
  const RowTarget target{reinterpret_cast<unsigned char*>(pixels.data()), &rowDone};
  // Inflating the same bytes again gives the same stream: once it is known
  // to be whole, its checksum (a good part of the inflating) is not
  // worked out again.
  return DecodeRows(state_->png, state_->size, state_->checked, &target, !state_->dataHolds);
}

}  // namespace tessaline
