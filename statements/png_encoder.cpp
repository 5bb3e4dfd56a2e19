// EncodeRgbaPng: a PNG made a row at a time, with zlib.
//
// The picture is looked over before anything is written: whether it has
// at most 256 colours (a table of 256 entries, given up at the 257th
// colour) and what its alpha needs, which decides the smallest form that
// keeps every sample: palette indices of 1, 2, 4 or 8 bits, RGB (with a
// key colour for its transparent pixels where one colour tells them), or
// RGBA. Then each row in turn is converted to that form, filtered and
// handed to zlib's deflate, whose output goes out as image data chunks
// each time its fixed buffer fills. Besides the PNG itself, the encoder then holds a
// few rows, that buffer and zlib's state, whatever the picture's size;
// never the whole filtered image or the whole compressed stream next to
// the PNG.
//
// Every form decodes back to exactly the samples given, alpha included:
// the colours of pixels whose alpha is 0 matter (the ICON statement keeps
// its ordinary pixels at alpha 0), so a palette entry is a whole RGBA
// colour, a key stands for one colour only, and nothing is dropped or
// premultiplied.

// zlib's input pointer is a pointer to const bytes with this.
#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#include "core/failure.h"
#include "statements/png_codec.h"

namespace tessaline {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Chunk lengths and the picture's sides are 31-bit numbers.
constexpr std::uint32_t kLargestNumber = 0x7FFFFFFF;

// The image data goes out in chunks of this many bytes (the last one
// shorter): the 12 bytes around each chunk cost nothing next to it, and
// the buffer deflate writes into stays small.
constexpr std::size_t kDataChunkBytes = std::size_t{256} << 10;

// Level 4 of 9. On the flat colours of drawn pictures (what icons and
// sprites mostly are) it makes PNGs less than half the size levels 1 to 3
// make, its lazy matching finding the longer runs, for half as much time
// again; levels 5 and 6 save a tenth more there but take twice to six
// times as long on a photograph. bench/png_encoder_bench.cpp measures it.
constexpr int kCompressionLevel = 4;

// The colour types the encoder writes, by their numbers in the header.
enum ColourType : unsigned char {
  kRgb = 2,
  kPalette = 3,
  kRgba = 6,
};

// A pixel's four bytes as one word in memory order: equal words are equal
// colours, which is all the encoder asks of them.
std::uint32_t PixelAt(const unsigned char* rgba) {
  std::uint32_t word;
  std::memcpy(&word, rgba, 4);
  return word;
}

// The distinct colours of a picture that has at most 256 of them, each
// with its palette index: an open-addressed table with twice the slots it
// may fill, so that a look-up rarely takes more than a probe or two.
class ColourTable {
 public:
  static constexpr std::size_t kMostColours = 256;

  ColourTable() { slotIndex_.fill(kFree); }

  // The colour's index, adding it when it is new; nothing when it is new
  // and the table already holds kMostColours.
  std::optional<unsigned> Add(std::uint32_t colour) {
    std::size_t slot = SlotOf(colour);
    if (slotIndex_[slot] == kFree) {
      if (count_ == kMostColours) return std::nullopt;
      slotColour_[slot] = colour;
      slotIndex_[slot] = static_cast<std::int16_t>(count_);
      colours_[count_] = colour;
      return static_cast<unsigned>(count_++);
    }
    return static_cast<unsigned>(slotIndex_[slot]);
  }

  // The index of a colour the table holds.
  unsigned IndexOf(std::uint32_t colour) const { return static_cast<unsigned>(slotIndex_[SlotOf(colour)]); }

  std::size_t Count() const { return count_; }
  std::uint32_t Colour(std::size_t index) const { return colours_[index]; }

  // Puts the colours whose alpha is not 255 first, keeping the order
  // within each group: the transparency chunk then needs an alpha only for
  // those, and ends where they do. Returns how many there are.
  std::size_t PutTranslucentFirst() {
    std::array<std::uint32_t, kMostColours> sorted{};
    std::array<std::int16_t, kMostColours> newIndex{};
    std::size_t next = 0;
    auto take = [&](bool translucent) {
      for (std::size_t i = 0; i < count_; ++i) {
        if ((AlphaOf(colours_[i]) != 255) == translucent) {
          newIndex[i] = static_cast<std::int16_t>(next);
          sorted[next++] = colours_[i];
        }
      }
    };
    take(true);
    const std::size_t translucent = next;
    take(false);
    colours_ = sorted;
    for (auto& index : slotIndex_)
      if (index != kFree) index = newIndex[static_cast<std::size_t>(index)];
    return translucent;
  }

  static unsigned char AlphaOf(std::uint32_t colour) {
    unsigned char bytes[4];
    std::memcpy(bytes, &colour, 4);
    return bytes[3];
  }

 private:
  static constexpr std::int16_t kFree = -1;
  static constexpr std::size_t kSlots = 2 * kMostColours;  // a power of two

  // The colour's slot, or the free one where it would go.
  std::size_t SlotOf(std::uint32_t colour) const {
    std::size_t slot = (colour * 0x9E3779B1u) >> 23;  // the top 9 bits: one of kSlots
    while (slotIndex_[slot] != kFree && slotColour_[slot] != colour) slot = (slot + 1) % kSlots;
    return slot;
  }

  std::array<std::uint32_t, kSlots> slotColour_{};
  std::array<std::int16_t, kSlots> slotIndex_{};
  std::array<std::uint32_t, kMostColours> colours_{};
  std::size_t count_ = 0;
};

// How the rows are written.
struct Form {
  ColourType colourType = kRgba;
  unsigned depth = 8;  // bits per sample, or per palette index
  // RGB only: the colour of every pixel whose alpha is 0, which no pixel
  // of alpha 255 has, so that a transparency chunk naming it gives those
  // pixels back their alpha.
  std::optional<std::uint32_t> key;
  unsigned BitsPerPixel() const {
    return colourType == kPalette ? depth : colourType == kRgb ? 24 : 32;
  }
};

// The key colour of an RGB picture, as Form::key has it: the pixel's word
// with an alpha of 0.
std::uint32_t KeyOf(std::uint32_t pixel) {
  unsigned char bytes[4];
  std::memcpy(bytes, &pixel, 4);
  bytes[3] = 0;
  return PixelAt(bytes);
}

// Whether the alpha of a picture of many colours can go without an alpha
// channel: every alpha is 255 (RGB), or 0 or 255 with every pixel of
// alpha 0 in one colour that no pixel of alpha 255 has (RGB with that
// colour as the key, as a picture file's transparent pixels are). Pixels
// are taken in order; a pixel of another alpha, or of alpha 0 in a second
// colour, tells early on that the picture needs its alpha channel.
class AlphaScan {
 public:
  // False once the picture is known to need its alpha channel.
  bool Possible() const { return possible_; }

  void Take(const unsigned char* rgba, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels && possible_; ++i) {
      const unsigned char alpha = rgba[4 * i + 3];
      if (alpha == 255) continue;
      const std::uint32_t key = KeyOf(PixelAt(rgba + 4 * i));
      possible_ = alpha == 0 && (!key_ || *key_ == key);
      key_ = key;
    }
  }

  // The key, when there are pixels of alpha 0.
  const std::optional<std::uint32_t>& Key() const { return key_; }

 private:
  bool possible_ = true;
  std::optional<std::uint32_t> key_;
};

// The first look over the picture: the smallest form that keeps every
// sample. A palette when the picture has at most 256 colours (with an
// index of the fewest bits that tell them apart), else RGB when the alpha
// allows it (with a key colour for its transparent pixels), else RGBA.
// `table` gets the colours when it is the palette. The rows are read once,
// and only as far as it takes to rule out the palette and RGB; a second
// time when RGB with a key is still possible at the end, to make sure no
// opaque pixel has the key's colour.
Form ChooseForm(const RgbaRows& rows, std::size_t width, ColourTable& table) {
  bool fits = true;
  bool first = true;
  std::uint32_t last = 0;
  AlphaScan alpha;
  rows.ForEachRow([&](const unsigned char* rgba) {
    std::size_t x = 0;
    if (fits) {
      for (; x < width; ++x) {
        const std::uint32_t pixel = PixelAt(rgba + 4 * x);
        if (!first && pixel == last) continue;  // runs of one colour cost no look-up
        first = false;
        last = pixel;
        if (!table.Add(pixel)) break;
      }
      if (x == width) return true;
      // The 257th colour: the alpha is looked at from here on, and the
      // pixels before it are all in the table, one entry a colour.
      fits = false;
      for (std::size_t i = 0; i < table.Count(); ++i) {
        const std::uint32_t colour = table.Colour(i);
        unsigned char bytes[4];
        std::memcpy(bytes, &colour, 4);
        alpha.Take(bytes, 1);
      }
    }
    alpha.Take(rgba + 4 * x, width - x);
    return alpha.Possible();
  });
  if (fits) {
    Form form;
    form.colourType = kPalette;
    const std::size_t count = table.Count();
    form.depth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    return form;
  }
  if (!alpha.Possible()) return Form{};
  Form form;
  form.colourType = kRgb;
  form.key = alpha.Key();
  if (form.key) {
    // An opaque pixel of the key's colour would read back transparent.
    unsigned char opaque[4];
    std::memcpy(opaque, &*form.key, 4);
    opaque[3] = 255;
    const std::uint32_t opaqueKey = PixelAt(opaque);
    bool clash = false;
    rows.ForEachRow([&](const unsigned char* rgba) {
      for (std::size_t x = 0; x < width && !clash; ++x) clash = PixelAt(rgba + 4 * x) == opaqueKey;
      return !clash;
    });
    if (clash) return Form{};
  }
  return form;
}

// A row of the picture in the chosen form, packed as it goes into the
// image data, without its filter byte.
void ConvertRow(const unsigned char* in, std::size_t width, const Form& form, const ColourTable& table,
                unsigned char* out) {
  switch (form.colourType) {
    case kRgba:
      std::memcpy(out, in, 4 * width);
      return;
    case kRgb:
      for (std::size_t x = 0; x < width; ++x) {
        out[3 * x] = in[4 * x];
        out[3 * x + 1] = in[4 * x + 1];
        out[3 * x + 2] = in[4 * x + 2];
      }
      return;
    case kPalette: {
      // Indices of fewer than 8 bits are packed from each byte's high bits
      // down; the row's last byte is padded with zero bits.
      const unsigned depth = form.depth;
      std::uint32_t last = PixelAt(in);
      unsigned index = table.IndexOf(last);
      if (depth == 8) {
        for (std::size_t x = 0; x < width; ++x) {
          const std::uint32_t pixel = PixelAt(in + 4 * x);
          if (pixel != last) {
            last = pixel;
            index = table.IndexOf(pixel);
          }
          out[x] = static_cast<unsigned char>(index);
        }
        return;
      }
      std::memset(out, 0, (width * depth + 7) / 8);
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t pixel = PixelAt(in + 4 * x);
        if (pixel != last) {
          last = pixel;
          index = table.IndexOf(pixel);
        }
        const std::size_t bit = x * depth;
        out[bit / 8] = static_cast<unsigned char>(out[bit / 8] | index << (8 - depth - bit % 8));
      }
      return;
    }
  }
}

// The five filter types of a row, by their numbers in the image data.
enum FilterType : unsigned char { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4 };
constexpr std::size_t kFilterTypes = 5;

unsigned char PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// `row` filtered with `type` into `out`, given the row above it (zeros for
// the first row) and `step`, the bytes per pixel: each byte becomes its
// difference from what the filter predicts from the bytes to its left and
// above. No byte depends on another one of the output, so each loop runs
// straight through.
void FilterRow(FilterType type, const unsigned char* row, const unsigned char* above, std::size_t length,
               std::size_t step, unsigned char* out) {
  const std::size_t first = std::min(step, length);  // the bytes with nothing to their left
  switch (type) {
    case kNone:
      std::memcpy(out, row, length);
      return;
    case kSub:
      std::memcpy(out, row, first);
      for (std::size_t i = step; i < length; ++i) out[i] = static_cast<unsigned char>(row[i] - row[i - step]);
      return;
    case kUp:
      for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<unsigned char>(row[i] - above[i]);
      return;
    case kAverage:
      for (std::size_t i = 0; i < first; ++i) out[i] = static_cast<unsigned char>(row[i] - (above[i] >> 1));
      for (std::size_t i = step; i < length; ++i)
        out[i] = static_cast<unsigned char>(row[i] - ((row[i - step] + above[i]) >> 1));
      return;
    case kPaeth:
      for (std::size_t i = 0; i < first; ++i) out[i] = static_cast<unsigned char>(row[i] - above[i]);
      for (std::size_t i = step; i < length; ++i)
        out[i] = static_cast<unsigned char>(row[i] - PaethPredictor(row[i - step], above[i], above[i - step]));
      return;
  }
}

// The sum of the bytes read as signed numbers, without their signs: the
// usual guess at how well a filtered row compresses (small differences
// make small numbers).
std::uint64_t SignedSum(const unsigned char* bytes, std::size_t length) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const auto value = static_cast<signed char>(bytes[i]);
    sum += static_cast<unsigned>(value < 0 ? -value : value);
  }
  return sum;
}

// Filters the rows one after another: a buffer for each filter type, the
// filter byte in front of the row so that the result goes to deflate as
// one piece.
class RowFilter {
 public:
  RowFilter(std::size_t length, std::size_t step)
      : length_(length), step_(step), buffers_(kFilterTypes * (1 + length)), zeros_(length) {}

  // The row filtered with whichever type makes the smallest signed sum,
  // with its filter byte: 1 + length bytes. `above` is the row above it,
  // nullptr for the first row.
  const unsigned char* Best(const unsigned char* row, const unsigned char* above) {
    if (above == nullptr) above = zeros_.data();
    // A row like the one above it is all zeros under Up, which nothing
    // beats.
    const unsigned char* best = Filtered(kUp, row, above);
    std::uint64_t bestSum = SignedSum(best + 1, length_);
    if (bestSum == 0) return best;
    for (const FilterType type : {kNone, kSub, kAverage, kPaeth}) {
      const unsigned char* filtered = Filtered(type, row, above);
      const std::uint64_t sum = SignedSum(filtered + 1, length_);
      if (sum < bestSum) {
        best = filtered;
        bestSum = sum;
      }
    }
    return best;
  }

  // The row unfiltered, behind its filter byte.
  const unsigned char* Unfiltered(const unsigned char* row) { return Filtered(kNone, row, nullptr); }

 private:
  const unsigned char* Filtered(FilterType type, const unsigned char* row, const unsigned char* above) {
    unsigned char* out = buffers_.data() + type * (1 + length_);
    out[0] = type;
    FilterRow(type, row, above, length_, step_, out + 1);
    return out;
  }

  std::size_t length_;
  std::size_t step_;
  std::vector<unsigned char> buffers_;
  std::vector<unsigned char> zeros_;
};

void PutBigEndian32(unsigned char* out, std::uint32_t value) {
  out[0] = static_cast<unsigned char>(value >> 24);
  out[1] = static_cast<unsigned char>(value >> 16);
  out[2] = static_cast<unsigned char>(value >> 8);
  out[3] = static_cast<unsigned char>(value);
}

// What the encoder throws inside, where memory may have run out: it
// carries no message to allocate. EncodeRgbaPng turns it into the Failure
// once everything else is released.
struct EncoderFailed {};

// The PNG as it is written: one malloc'd buffer, which is what the caller
// gets. It grows with realloc, which for a large block moves pages rather
// than bytes, so growing never holds the old and the new buffer at once
// there; and it grows towards what the PNG is expected to come to, so that
// it seldom grows at all.
class PngBuffer {
 public:
  PngBuffer() = default;
  ~PngBuffer() { std::free(data_); }
  PngBuffer(const PngBuffer&) = delete;
  PngBuffer& operator=(const PngBuffer&) = delete;

  // What the whole PNG will likely take: where the buffer grows to when it
  // must grow.
  void Expect(std::size_t size) { expected_ = size; }

  void Append(const unsigned char* bytes, std::size_t count) {
    if (count > capacity_ - size_) Grow(count);
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
  }

  // A chunk: the data's length, the type, the data and the checksum over
  // type and data.
  void AppendChunk(const char (&type)[5], const unsigned char* data, std::size_t length) {
    unsigned char head[8];
    PutBigEndian32(head, static_cast<std::uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    unsigned char tail[4];
    PutBigEndian32(tail, static_cast<std::uint32_t>(crc));
    Append(head, sizeof head);
    if (length > 0) Append(data, length);
    Append(tail, sizeof tail);
  }

  std::size_t Size() const { return size_; }

  // The PNG, the buffer cut to its size.
  EncodedPng Release() {
    if (void* cut = std::realloc(data_, size_)) data_ = static_cast<unsigned char*>(cut);
    EncodedPng png;
    png.bytes.reset(data_);
    png.size = size_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return png;
  }

 private:
  void Grow(std::size_t count) {
    const std::size_t needed = size_ + count;
    // At least a quarter more each time, so that a poor expectation still
    // costs few steps.
    const std::size_t capacity = std::max({needed, expected_, capacity_ + capacity_ / 4});
    auto* grown = static_cast<unsigned char*>(std::realloc(data_, capacity));
    if (grown == nullptr) throw EncoderFailed{};
    data_ = grown;
    capacity_ = capacity;
  }

  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t expected_ = 0;
};

// The image data: what is handed to Write goes through deflate into a
// buffer of kDataChunkBytes, and out into the PNG as an image data chunk
// each time that fills.
class ImageDataWriter {
 public:
  explicit ImageDataWriter(PngBuffer& png) : png_(png), buffer_(kDataChunkBytes) {
    // The default window (32 KiB) and memory level. A picture's rows lie
    // far apart in its bytes, which a smaller window would not reach.
    if (deflateInit(&z_, kCompressionLevel) != Z_OK) throw EncoderFailed{};
    ready_ = true;
    level_ = kCompressionLevel;
    z_.next_out = buffer_.data();
    z_.avail_out = static_cast<uInt>(buffer_.size());
  }
  ~ImageDataWriter() {
    if (ready_) deflateEnd(&z_);
  }
  ImageDataWriter(const ImageDataWriter&) = delete;
  ImageDataWriter& operator=(const ImageDataWriter&) = delete;

  void Write(const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
      const auto piece = static_cast<uInt>(std::min<std::size_t>(count, 1u << 30));
      z_.next_in = bytes;
      z_.avail_in = piece;
      while (z_.avail_in > 0) Deflate(Z_NO_FLUSH);
      bytes += piece;
      count -= piece;
    }
  }

  // Compresses all that was written so far and ends the block, so that
  // the bytes given out tell exactly what the bytes taken came to.
  void EndBlock() {
    while (Deflate(Z_BLOCK)) {
    }
  }

  // Compresses what comes from here on at `level`, 0 storing it as it is.
  void SetLevel(int level) {
    if (level == level_) return;
    EndBlock();  // with nothing left to compress, the change cannot need more room
    if (deflateParams(&z_, level, Z_DEFAULT_STRATEGY) != Z_OK) throw EncoderFailed{};
    level_ = level;
  }

  // Ends the zlib stream and writes out what is left of it.
  void Finish() {
    for (;;) {
      const bool filled = Deflate(Z_FINISH);
      if (ended_) break;
      if (!filled) throw EncoderFailed{};  // neither the end nor a want of room: a fault of ours
    }
    PutChunk();
  }

  // The bytes deflate has taken and given out so far, those still in the
  // buffer included.
  std::uint64_t Taken() const { return z_.total_in; }
  std::uint64_t Given() const { return z_.total_out; }

 private:
  // One call of deflate; true when it filled the buffer, which then goes
  // out as a chunk, and so may have more to give.
  bool Deflate(int flush) {
    const int result = deflate(&z_, flush);
    // With input and room for output at hand, deflate fails only on a
    // fault of ours. A flush with nothing left to do says it made no
    // progress, which is no fault.
    if (result == Z_STREAM_END) {
      ended_ = true;
    } else if (result != Z_OK && !(result == Z_BUF_ERROR && flush != Z_NO_FLUSH)) {
      throw EncoderFailed{};
    }
    const bool filled = z_.avail_out == 0;
    if (filled) PutChunk();
    return filled;
  }

  void PutChunk() {
    const std::size_t filled = buffer_.size() - z_.avail_out;
    if (filled > 0) png_.AppendChunk("IDAT", buffer_.data(), filled);
    z_.next_out = buffer_.data();
    z_.avail_out = static_cast<uInt>(buffer_.size());
  }

  PngBuffer& png_;
  std::vector<unsigned char> buffer_;
  z_stream z_{};
  bool ready_ = false;
  bool ended_ = false;
  int level_ = 0;
};

// Whether a stretch of the image data is compressed or stored as it is,
// decided a stretch at a time from what compressing the last one gave.
//
// Deflate is quick where it finds long matches, as in the flat colours of
// drawn pictures. Where it finds few, as in noise, it still looks for them
// at every byte, and the encoder takes about ten times as long as when it
// stores the bytes, for a gain that comes only from coding bytes of few
// values, if at all: a 4096 x 4096 picture of noise in the calculator's
// colours (five bits a channel) takes 2.5 s to compress to two thirds of
// its size and 0.3 s to store; one of full noise, 3.2 s to compress to
// nothing less.
//
// So the image data is compressed as long as that at least halves it, a
// stretch at a time; after a stretch that it did not halve, the next ones
// are stored, with a short compressed stretch between them now and then
// to tell whether that still holds. The first stretch is long enough for
// the whole of a picture of a calculator's size several times over, which
// is compressed whatever it holds (its time is small whatever it holds);
// the care is for large pictures. The stored runs double in length while
// the picture keeps not compressing, so that noise costs few compressed
// stretches, and so do the compressed runs while it does, so that blocks
// are seldom ended for the count.
class StretchPlan {
 public:
  bool Compressing() const { return compressing_; }
  std::uint64_t Length() const { return length_; }

  // After a compressed stretch: the bytes it took and what they came to.
  void Compressed(std::uint64_t taken, std::uint64_t given) {
    if (2 * given <= taken) {
      length_ = std::min(2 * length_, kLongest);
      storedLength_ = kFirstStored;
    } else {
      compressing_ = false;
      length_ = storedLength_;
      storedLength_ = std::min(2 * storedLength_, kLongest);
    }
  }

  // After a stored stretch: the next one is compressed, and short.
  void Stored() {
    compressing_ = true;
    length_ = kProbe;
  }

 private:
  static constexpr std::uint64_t kFirst = std::uint64_t{1} << 20;  // some 600 x 600 pixels of RGB
  static constexpr std::uint64_t kProbe = std::uint64_t{128} << 10;
  static constexpr std::uint64_t kFirstStored = std::uint64_t{1} << 20;
  static constexpr std::uint64_t kLongest = std::uint64_t{32} << 20;

  bool compressing_ = true;
  std::uint64_t length_ = kFirst;
  std::uint64_t storedLength_ = kFirstStored;
};

void WriteHeader(PngBuffer& png, std::uint32_t width, std::uint32_t height, const Form& form) {
  png.Append(kSignature, sizeof kSignature);
  unsigned char header[13];
  PutBigEndian32(header, width);
  PutBigEndian32(header + 4, height);
  header[8] = static_cast<unsigned char>(form.depth);
  header[9] = form.colourType;
  header[10] = 0;  // compression: deflate
  header[11] = 0;  // filtering: the five filter types
  header[12] = 0;  // no interlacing
  png.AppendChunk("IHDR", header, sizeof header);
}

// The palette, its translucent entries first, and their alphas (none
// when every entry is opaque).
void WritePalette(PngBuffer& png, ColourTable& table) {
  const std::size_t translucent = table.PutTranslucentFirst();
  std::array<unsigned char, 3 * ColourTable::kMostColours> entries{};
  std::array<unsigned char, ColourTable::kMostColours> alphas{};
  for (std::size_t i = 0; i < table.Count(); ++i) {
    const std::uint32_t colour = table.Colour(i);
    std::memcpy(&entries[3 * i], &colour, 3);
    alphas[i] = ColourTable::AlphaOf(colour);
  }
  png.AppendChunk("PLTE", entries.data(), 3 * table.Count());
  if (translucent > 0) png.AppendChunk("tRNS", alphas.data(), translucent);
}

// The key colour, its three samples as 16-bit numbers.
void WriteKey(PngBuffer& png, std::uint32_t key) {
  unsigned char samples[4];
  std::memcpy(samples, &key, 4);
  const unsigned char chunk[6] = {0, samples[0], 0, samples[1], 0, samples[2]};
  png.AppendChunk("tRNS", chunk, sizeof chunk);
}

EncodedPng Encode(const RgbaRows& source, std::uint32_t width, std::uint32_t height) {
  const std::size_t w = width;
  ColourTable table;
  const Form form = ChooseForm(source, w, table);
  const unsigned bits = form.BitsPerPixel();
  const std::size_t length = (w * bits + 7) / 8;  // a row's bytes after its filter byte
  const std::size_t step = bits < 8 ? 1 : bits / 8;

  PngBuffer png;
  const std::uint64_t imageData = std::uint64_t{height} * (1 + length);
  // Until deflate has given a chunk's worth, the PNG is guessed at a
  // quarter of its rows' bytes, and at most a megabyte.
  png.Expect(static_cast<std::size_t>(std::min<std::uint64_t>(imageData / 4, 4 * kDataChunkBytes)) + 1024);
  WriteHeader(png, width, height, form);
  if (form.colourType == kPalette) WritePalette(png, table);
  if (form.key) WriteKey(png, *form.key);

  ImageDataWriter data(png);
  RowFilter filter(length, step);
  // Palette indices are no samples whose differences mean anything: those
  // rows go unfiltered, as is usual.
  const bool filtering = form.colourType != kPalette;
  // Each row is converted into one of two buffers, the one above it kept
  // for the filters.
  std::vector<unsigned char> rows(2 * length);
  unsigned char* row = rows.data();
  unsigned char* above = rows.data() + length;
  StretchPlan plan;
  std::uint64_t stretchTaken = 0;  // what deflate had taken and given when the stretch began
  std::uint64_t stretchGiven = 0;
  std::uint64_t expectedAt = 0;  // what deflate had given when the PNG's size was last expected
  std::size_t y = 0;
  source.ForEachRow([&](const unsigned char* rgba) {
    ConvertRow(rgba, w, form, table, row);
    // Stored rows are not worth filtering.
    data.Write(filtering && plan.Compressing() ? filter.Best(row, y == 0 ? nullptr : above) : filter.Unfiltered(row),
               1 + length);
    std::swap(row, above);

    if (data.Taken() - stretchTaken >= plan.Length()) {
      if (plan.Compressing()) {
        data.EndBlock();
        plan.Compressed(data.Taken() - stretchTaken, data.Given() - stretchGiven);
      } else {
        plan.Stored();
      }
      data.SetLevel(plan.Compressing() ? kCompressionLevel : 0);
      stretchTaken = data.Taken();
      stretchGiven = data.Given();
    }

    // After each chunk's worth of compressed data, the PNG is expected to
    // come to what it holds, and what the rows still to come give when
    // they compress like these did; a little over, for the chunks' own
    // bytes, what deflate has taken but not yet given out, and the rest of
    // its buffer.
    const std::uint64_t given = data.Given();
    if (given >= expectedAt + kDataChunkBytes) {
      expectedAt = given;
      const double taken = static_cast<double>(data.Taken());
      const double rest = static_cast<double>(given) / taken * (static_cast<double>(imageData) - taken);
      png.Expect(png.Size() + static_cast<std::size_t>(1.05 * std::max(rest, 0.0)) + 2 * kDataChunkBytes);
    }
    return ++y < height;
  });
  if (y != height) throw EncoderFailed{};  // the rows ran out before the picture's height
  data.Finish();
  png.AppendChunk("IEND", nullptr, 0);
  return png.Release();
}

}  // namespace

EncodedPng EncodeRgbaPng(const RgbaRows& rows, unsigned width, unsigned height) {
  std::optional<EncodedPng> png;
  if (width > 0 && height > 0 && width <= kLargestNumber && height <= kLargestNumber) {
    try {
      png = Encode(rows, width, height);
    } catch (const EncoderFailed&) {
    } catch (const std::bad_alloc&) {
    }
  }
  // Out here, every buffer of the encoder is released: the failure's own
  // message has memory even when the encoder ran out.
  if (!png) throw PngEncoderFailed();
  return std::move(*png);
}

EncodedPng EncodeRgbaPng(const unsigned char* rgba, unsigned width, unsigned height) {
  // The rows of the picture in memory, one after the other.
  class Rows final : public RgbaRows {
   public:
    Rows(const unsigned char* rgba, std::size_t width, std::size_t height)
        : rgba_(rgba), rowBytes_(4 * width), height_(height) {}
    void ForEachRow(const std::function<bool(const unsigned char* rgba)>& row) const override {
      for (std::size_t y = 0; y < height_; ++y)
        if (!row(rgba_ + rowBytes_ * y)) return;
    }

   private:
    const unsigned char* rgba_;
    std::size_t rowBytes_;
    std::size_t height_;
  };
  return EncodeRgbaPng(Rows(rgba, width, height), width, height);
}

}  // namespace tessaline
