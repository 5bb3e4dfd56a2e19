/*
 * Turns the bytes of a layered sprite file into a sprite or into composed RGBA frames, and writes
 * a sprite back as such a file. Reading goes through a bounds-checked cursor into a reader that
 * first gathers layers, cels, links, palette and tags in file order. After that it takes one of
 * two paths: Build makes the whole sprite, while Scan checks the pixels and resolves the links so
 * that Compose can draw single frames later. The gathered cels only point into the file's bytes,
 * so those bytes must outlive the reader. Writing packs each distinct cel once, sharing the work
 * among threads, then lays out header, frames and chunks in one growing buffer whose sizes are
 * filled in afterwards.
 */
#include "statements/ase_file.h"

#include <zlib.h>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/failure.h"
#include "core/uninitialized.h"
#include "core/work_sharing.h"
#include "statements/unused_color.h"

namespace tessaline {
namespace {

constexpr std::uint16_t kFileMagic = 0xA5E0;
constexpr std::uint16_t kFrameMagic = 0xF1FA;
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kFrameHeaderSize = 16;

constexpr std::uint16_t kOldPaletteChunk = 0x0004;
constexpr std::uint16_t kOldPalette64Chunk = 0x0011;
constexpr std::uint16_t kLayerChunk = 0x2004;
constexpr std::uint16_t kCelChunk = 0x2005;
constexpr std::uint16_t kTagsChunk = 0x2018;
constexpr std::uint16_t kPaletteChunk = 0x2019;

// Single bits of a layer's flags, tested with & and combined with |: a layer written as visible
// and unlocked gets 1 | 2 = 3. The background bit changes how indexed pixels are read, since such
// a layer has no transparent index.
constexpr std::uint16_t kLayerVisible = 1;
constexpr std::uint16_t kLayerEditable = 2;
constexpr std::uint16_t kLayerBackground = 8;
// A group takes no place among the sprite's layers. A tilemap layer does take one, so that the
// layers above it keep their order, but its cels stay empty.
constexpr std::uint16_t kImageLayer = 0;
constexpr std::uint16_t kGroupLayer = 1;
constexpr std::uint16_t kTilemapLayer = 2;

// The kind decides what follows a cel's common fields: a linked cel carries just the number of an
// earlier frame, raw and compressed ones carry a width, a height and pixels.
constexpr std::uint16_t kRawCel = 0;
constexpr std::uint16_t kLinkedCel = 1;
constexpr std::uint16_t kCompressedCel = 2;
constexpr std::uint16_t kTilemapCel = 3;

// What a sprite may cost: the cels' canvas-sized pictures, and the bytes
// inflated from the file on the way. A file that would need more is
// refused before the memory is taken.
constexpr std::uint64_t kMaxCelBytes = std::uint64_t{1} << 30;
// Counted over the whole file while its cels are read, from the sizes they claim, so a tiny file
// claiming huge cels is refused before a byte is inflated. Raw cels count as well.
constexpr std::uint64_t kMaxInflatedBytes = std::uint64_t{1} << 30;
// Bounds the palette a chunk can ask for, since the size is a 32-bit number in the file and is
// used for a resize.
constexpr std::uint32_t kMaxPaletteSize = 65536;

// Being [[noreturn]], it lets a check stand alone on its line: what follows may rely on the
// condition having held.
[[noreturn]] void Damaged(const std::string& what) { throw Failure("The sprite file is damaged: " + what); }

// A cursor over little-endian data. Every read goes through Take, which checks the length before
// it moves, so at_ never passes the end and Left cannot wrap below zero. A short read throws with
// `what_` in the message, as in "a chunk ends early".
class Bytes {
 public:
  // Keeps the pointer `what` and not a copy of its text, so it must outlive the cursor; the
  // callers here pass string literals.
  Bytes(std::span<const std::uint8_t> bytes, const char* what) : bytes_(bytes), what_(what) {}

  std::size_t Left() const { return bytes_.size() - at_; }
  std::size_t At() const { return at_; }
  // Gives a view into the same bytes, not a copy. When fewer than `n` are left it throws and the
  // position stays where it was.
  std::span<const std::uint8_t> Take(std::size_t n) {
    if (Left() < n) Damaged(std::string(what_) + " ends early");
    const auto part = bytes_.subspan(at_, n);
    at_ += n;
    return part;
  }
  void Skip(std::size_t n) { Take(n); }
  std::uint8_t U8() { return Take(1)[0]; }
  // The low byte comes first: E0 A5 in the file reads as 0xA5E0.
  std::uint16_t U16() {
    const auto b = Take(2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  // The same two bytes taken as signed, for cels that start left of or above the canvas: FD FF
  // reads as 65533 and becomes -3.
  std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    const auto b = Take(4);
    // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 128
    // or more would be shifted into the sign.
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }
  // A string is a 16-bit count of bytes followed by that many bytes, with no terminator.
  std::string Text() {
    const std::uint16_t n = U16();
    const auto b = Take(n);
    return std::string(b.begin(), b.end());
  }
  std::span<const std::uint8_t> Rest() { return Take(Left()); }

 private:
  std::span<const std::uint8_t> bytes_;
  const char* what_;
  std::size_t at_ = 0;
};

// A layer as the file lists it, groups included, so that a cel's layer number can index the list
// directly. The fields from `shown` on are not read but worked out when the layer is added, from
// the groups already there.
struct FileLayer {
  std::uint16_t flags = 0;
  std::uint16_t type = kImageLayer;
  std::uint16_t level = 0;
  std::uint16_t blend = 0;
  std::uint8_t opacity = 255;
  std::string name;
  bool shown = true;           // itself and every group it is in
  std::uint8_t groupOpacity = 255;  // of the groups it is in
  // Counts the layers that are not groups: a file with a group, an image and another image gives
  // -1, 0 and 1.
  int spriteLayer = -1;        // its layer in the sprite; -1 for a group
};

// A cel as the file has it: its pixels (1, 2 or 4 bytes each, raw or
// compressed) for w x h pixels at x, y, still in the file's bytes. `rect`
// is the part of the canvas they cover.
struct FileCel {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  // Tells how `data` is to be read: compressed data has to go through Inflate first, raw data
  // holds exactly w * h pixels.
  bool compressed = false;
  std::span<const std::uint8_t> data;
  PixelRect rect;
  std::uint8_t opacity = 255;
};

// Opaque unless the file says otherwise: the old palette chunks carry no alpha, and neither do
// entries made just by growing the palette.
struct PaletteEntry {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Inflates `packed` into `out`, which has room for exactly `size` bytes.
void Inflate(std::span<const std::uint8_t> packed, std::uint8_t* out, std::size_t size) {
  // Calls inflate until `size` bytes are out, the stream ends or it fails. Fewer bytes than `size`
  // count as damage; compressed data beyond them is ignored. The stream is ended before each throw
  // that follows its start, as zlib's own memory would be lost otherwise.
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw OutOfResources();
  // zlib declares its input pointer without const by default, but inflate does not write through
  // it.
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(packed.size(), std::numeric_limits<uInt>::max()));
  std::size_t done = 0;
  int result = Z_OK;
  while (done < size) {
    // zlib counts the room in a uInt, which may be narrower than size_t, so a large output is
    // filled in several rounds.
    const std::size_t room = std::min<std::size_t>(size - done, std::numeric_limits<uInt>::max());
    stream.next_out = out + done;
    stream.avail_out = static_cast<uInt>(room);
    result = inflate(&stream, Z_NO_FLUSH);
    // What this round wrote is the room offered less the room left: with 100 offered and 40 left,
    // `done` grows by 60.
    done += room - stream.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) {
      inflateEnd(&stream);
      if (result == Z_MEM_ERROR) throw OutOfResources();
      Damaged("a cel's compressed pixels cannot be read");
    }
    if (room == stream.avail_out && stream.avail_in == 0) break;  // no progress: the data ended
  }
  inflateEnd(&stream);
  if (done < size) Damaged("a cel's compressed pixels end early");
}

// A buffer that keeps its memory from one cel to the next.
class CelBuffer {
 public:
  // Gives room for at least `size` bytes. Its contents are not set and do not survive growing, so
  // the caller has to write before it reads, and a pointer from an earlier call must not be used
  // after this one.
  std::uint8_t* Room(std::size_t size) {
    if (size > capacity_) {
      bytes_ = MakeUninitializedArray<std::uint8_t>(size);
      capacity_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t capacity_ = 0;
};

// One file read into the sprite's parts.
class Reader {
 public:
  // Copies none of the file: `bytes` must stay alive and unchanged for as long as the reader is
  // used. `transparentColor` matters to Build alone.
  Reader(std::span<const std::uint8_t> bytes, ColorValue transparentColor)
      : bytes_(bytes), preferred_(transparentColor) {}

  // Each ReadFrame gives the place where the next frame starts. Build comes last, as it needs all
  // layers, cels and links; it moves the tags and notes out, so Read is for one call on a fresh
  // reader.
  AseDocument Read() {
    ReadHeader();
    std::size_t at = kHeaderSize;
    for (int frame = 0; frame < frameCount_; ++frame) at = ReadFrame(frame, at);
    return Build();
  }

  // The file read and checked whole, its cels' compressed pixels included,
  // for composing its frames one at a time (AseFrames) without making the
  // sprite.
  void Scan() {
    // Does the same reading as Read, but holds no canvas-sized pictures, so the limit on the cels'
    // total that Build checks does not apply here.
    ReadHeader();
    std::size_t at = kHeaderSize;
    for (int frame = 0; frame < frameCount_; ++frame) at = ReadFrame(frame, at);
    CelBuffer buffer;
    for (const auto& row : cels_) {
      for (const auto& [layer, cel] : row) {
        // Raw pixels had their length checked when the cel was read, and a cel wholly off the
        // canvas is never drawn.
        if (!cel.compressed || cel.rect.IsEmpty()) continue;
        const std::size_t size = static_cast<std::size_t>(cel.w) * static_cast<std::size_t>(cel.h) *
                                 static_cast<std::size_t>(depth_ / 8);
        // The pixels are thrown away: this is just to find damage now and not in the middle of
        // composing.
        Inflate(cel.data, buffer.Room(size), size);
      }
    }
    // Pointers into layers_ are good from here on, because layers are added only while frames are
    // read.
    for (const FileLayer& layer : layers_)
      if (layer.spriteLayer >= 0) byLayer_.push_back(&layer);
    // Each frame's cels as the sprite would hold them: the file's own,
    // then its links in file order, each to a cel there is.
    shown_.resize(cels_.size());
    for (std::size_t f = 0; f < cels_.size(); ++f)
      for (const auto& [layer, cel] : cels_[f]) shown_[f][layer] = &cel;
    // File order makes chains work: with frame 1 linked to 0 and frame 2 to 1, frame 1 already
    // holds frame 0's cel when frame 2 looks there. A link whose target has no cel is dropped, and
    // one that resolves replaces a cel the frame has of its own.
    for (const Link& link : links_) {
      const auto& from = shown_[static_cast<std::size_t>(link.to)];
      if (const auto it = from.find(link.layer); it != from.end()) {
        shown_[static_cast<std::size_t>(link.frame)][link.layer] = it->second;
      }
    }
  }

  int FrameCount() const { return frameCount_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t Duration(int frame) const { return durations_.at(static_cast<std::size_t>(frame)); }
  const std::vector<const FileLayer*>& SpriteLayers() const { return byLayer_; }
  const std::vector<std::string>& Notes() const { return notes_; }

  // Frame `frame` composed as the sprite would compose it (Sprite::
  // ComposeRgba), or layer `only` alone, shown or not
  // (Sprite::ComposeLayerRgba), straight from the file's pixels. After Scan.
  std::vector<std::uint8_t> Compose(int frame, int only, CelBuffer& buffer) const {
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<std::uint8_t> out(4 * count, 0);
    const auto& cels = shown_.at(static_cast<std::size_t>(frame));
    const std::size_t bpp = static_cast<std::size_t>(depth_ / 8);
    for (int l = 0; l < static_cast<int>(byLayer_.size()); ++l) {
      const FileLayer& layer = *byLayer_[static_cast<std::size_t>(l)];
      // Visibility counts only when composing the whole frame; a layer asked for by number is
      // drawn even when hidden.
      if (only >= 0 ? l != only : !layer.shown) continue;
      const auto it = cels.find(l);
      if (it == cels.end() || it->second->rect.IsEmpty()) continue;
      const FileCel& cel = *it->second;
      const bool background = (layer.flags & kLayerBackground) != 0;
      // Cel, layer and surrounding groups multiply into a single opacity, used for the whole cel.
      const std::uint8_t opacity = MulUn8(cel.opacity, MulUn8(layer.opacity, layer.groupOpacity));
      const std::uint8_t* filePixels = cel.data.data();
      if (cel.compressed) {
        const std::size_t size = static_cast<std::size_t>(cel.w) * static_cast<std::size_t>(cel.h) * bpp;
        std::uint8_t* inflated = buffer.Room(size);
        Inflate(cel.data, inflated, size);
        filePixels = inflated;
      }
      for (std::int32_t y = cel.rect.top; y < cel.rect.bottom; ++y) {
        std::uint8_t* row = &out[4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(cel.rect.left))];
        // The rectangle is cut to the canvas but the file's pixels are not, so the offset skips
        // what was cut away. A cel 10 wide at x = -3 covers canvas columns 0 to 6, and each of its
        // rows starts 3 pixels in.
        const std::uint8_t* fileRow =
            filePixels + (static_cast<std::size_t>(y - cel.y) * static_cast<std::size_t>(cel.w) +
                          static_cast<std::size_t>(cel.rect.left - cel.x)) * bpp;
        for (std::int32_t x = 0; x < cel.rect.right - cel.rect.left; ++x, row += 4) {
          std::uint8_t src[4];
          PixelOf(fileRow + static_cast<std::size_t>(x) * bpp, background, src);
          if (src[3] == 0) continue;
          if (opacity == 255 && src[3] == 255) {
            std::memcpy(row, src, 4);  // what the blending gives an opaque pixel
          } else {
            BlendNormal(row, src, opacity);
          }
        }
      }
    }
    return out;
  }

 private:
  // Checks the header before anything is sized from it. ReadFrame relies on what is set here:
  // durations_ and cels_ have one place for each frame, and depth_ is 8, 16 or 32.
  void ReadHeader() {
    if (bytes_.size() < kHeaderSize) Damaged("it is shorter than its header");
    Bytes head(bytes_.first(kHeaderSize), "the header");
    head.U32();  // the file's size: the bytes there are what counts
    if (head.U16() != kFileMagic) Damaged("it is no layered sprite file");
    frameCount_ = head.U16();
    width_ = head.U16();
    height_ = head.U16();
    depth_ = head.U16();
    const std::uint32_t flags = head.U32();
    opacityValid_ = (flags & 1) != 0;
    speed_ = head.U16();
    head.Skip(8);
    transparentIndex_ = head.U8();
    if (width_ == 0 || height_ == 0) Damaged("the sprite has no pixels");
    if (width_ > Picture::kMaxSide || height_ > Picture::kMaxSide)
      throw Failure("The sprite is " + std::to_string(width_) + " x " + std::to_string(height_) +
                    " pixels; the largest is 8192 x 8192");
    if (depth_ != 8 && depth_ != 16 && depth_ != 32) Damaged("its colour depth " + std::to_string(depth_) + " is none");
    if (frameCount_ == 0) Damaged("it has no frame");
    // Every frame needs at least its 16-byte header, so a frame count the file cannot hold is
    // refused before memory is taken for it: 65535 frames need 1048560 bytes after the header.
    if ((bytes_.size() - kHeaderSize) / kFrameHeaderSize < static_cast<std::size_t>(frameCount_))
      Damaged("its frames end early");
    // The header's speed is what a frame lasts when its own duration is 0; ReadFrame overwrites
    // the others.
    durations_.assign(static_cast<std::size_t>(frameCount_), speed_ == 0 ? SpriteFrame::kDefaultDurationMs : speed_);
    cels_.resize(static_cast<std::size_t>(frameCount_));
  }

  // Reads the frame that starts at `at` and gives where it ends. Because its size is checked
  // against the bytes left, `at` never passes the end of the file and the subtraction in the next
  // call cannot wrap.
  std::size_t ReadFrame(int frame, std::size_t at) {
    if (bytes_.size() - at < kFrameHeaderSize) Damaged("frame " + std::to_string(frame) + " ends early");
    Bytes head(bytes_.subspan(at, kFrameHeaderSize), "a frame's header");
    const std::uint32_t size = head.U32();
    if (head.U16() != kFrameMagic) Damaged("frame " + std::to_string(frame) + " has no frame header");
    const std::uint16_t oldChunks = head.U16();
    const std::uint16_t duration = head.U16();
    head.Skip(2);
    const std::uint32_t newChunks = head.U32();
    if (size < kFrameHeaderSize || size > bytes_.size() - at) Damaged("frame " + std::to_string(frame) + " ends early");
    if (duration > 0) durations_[static_cast<std::size_t>(frame)] = duration;
    Bytes body(bytes_.subspan(at + kFrameHeaderSize, size - kFrameHeaderSize), "a frame");
    // The 32-bit count wins whenever it is not 0; the 16-bit one cannot tell more than 65535
    // chunks.
    const std::uint32_t chunks = newChunks != 0 ? newChunks : oldChunks;
    // The count is an upper limit: the loop also stops when the frame's bytes are used up.
    for (std::uint32_t n = 0; n < chunks && body.Left() > 0; ++n) {
      const std::uint32_t chunkSize = body.U32();
      // A chunk's size counts its own 4-byte size and 2-byte type. For a chunk of 26, the size is
      // already read, so 22 bytes must be left; after the type, 20 remain as its content.
      if (chunkSize < 6 || chunkSize - 4 > body.Left()) Damaged("a chunk of frame " + std::to_string(frame) + " ends early");
      const std::uint16_t type = body.U16();
      // The chunk gets a cursor of its own, so whatever its reader leaves unread is skipped and
      // the next chunk starts at the right place.
      Bytes chunk(body.Take(chunkSize - 6), "a chunk");
      ReadChunk(frame, type, chunk);
    }
    return at + size;
  }

  void ReadChunk(int frame, std::uint16_t type, Bytes& chunk) {
    switch (type) {
      case kLayerChunk:
        ReadLayer(chunk);
        break;
      case kCelChunk:
        ReadCel(frame, chunk);
        break;
      case kPaletteChunk:
        ReadPalette(chunk);
        break;
      case kOldPaletteChunk:
      case kOldPalette64Chunk:
        // Once a newer palette chunk has been seen, the old ones are ignored, wherever they stand
        // in the file.
        if (!newPalette_) ReadOldPalette(chunk, type == kOldPalette64Chunk);
        break;
      case kTagsChunk:
        ReadTags(chunk);
        break;
      default:
        break;  // what the sprite does not keep
    }
  }

  // Adds one layer and works out what its groups do to it. Groups come before their members, so a
  // group's own `shown` and `groupOpacity` are final here and looking one level up covers all the
  // levels above.
  void ReadLayer(Bytes& chunk) {
    FileLayer layer;
    layer.flags = chunk.U16();
    layer.type = chunk.U16();
    layer.level = chunk.U16();
    chunk.Skip(4);
    layer.blend = chunk.U16();
    layer.opacity = chunk.U8();
    // Without the header's flag the stored opacity means nothing, and the layer counts as opaque.
    if (!opacityValid_) layer.opacity = 255;
    chunk.Skip(3);
    layer.name = chunk.Text();
    // The group it is in: the last layer before it one level up.
    const FileLayer* group = nullptr;
    for (auto it = layers_.rbegin(); it != layers_.rend() && layer.level > 0; ++it) {
      // The search ends at the nearest layer one level up, group or not; if that one is no group,
      // the layer is treated as being in none.
      if (it->level == layer.level - 1) {
        if (it->type == kGroupLayer) group = &*it;
        break;
      }
    }
    layer.shown = (layer.flags & kLayerVisible) != 0 && (group == nullptr || group->shown);
    // The group's opacity times that of the groups around it, so nested groups add up. The layer's
    // own opacity is kept apart and multiplied in later.
    if (group != nullptr) layer.groupOpacity = MulUn8(group->groupOpacity, group->opacity);
    if (layer.type != kGroupLayer) {
      if (layer.type == kTilemapLayer) Note("Tilemap layers are shown empty");
      else if (layer.type != kImageLayer) Note("Layers of unknown kinds are shown empty");
      if (layer.blend != 0) Note("Blend modes other than normal are shown as normal");
      if (layer.groupOpacity != 255) Note("A group's opacity is applied to each layer in it");
      // Numbers are given without gaps, in file order, to everything but groups, so they match the
      // places in byLayer_ and in the sprite.
      layer.spriteLayer = spriteLayers_++;
    } else if (layer.blend != 0) {
      Note("Blend modes other than normal are shown as normal");
    }
    // A cel names its layer with 16 bits, so layers beyond this could not be reached.
    if (layers_.size() >= 65535) Damaged("it has too many layers");
    layers_.push_back(std::move(layer));
  }

  // Records a cel or a link for the frame and leaves the pixels where they are. The layer must
  // have been read before, since its number is looked up at once. A second cel of the same layer
  // in one frame replaces the first.
  void ReadCel(int frame, Bytes& chunk) {
    const std::uint16_t index = chunk.U16();
    const std::int16_t x = chunk.S16();
    const std::int16_t y = chunk.S16();
    const std::uint8_t opacity = chunk.U8();
    const std::uint16_t type = chunk.U16();
    const std::int16_t z = chunk.S16();
    chunk.Skip(5);
    if (index >= layers_.size()) Damaged("a cel names layer " + std::to_string(index) + ", which it does not have");
    const FileLayer& layer = layers_[index];
    if (layer.spriteLayer < 0) return;  // a group has no pixels
    if (z != 0) Note("Cels shown in front of or behind their layer are shown in it");
    auto& row = cels_[static_cast<std::size_t>(frame)];
    if (type == kLinkedCel) {
      const std::uint16_t linked = chunk.U16();
      // Links may point only to earlier frames, which lets them be resolved in one pass; a link to
      // its own or a later frame is dropped.
      if (linked < frame) links_.push_back({frame, layer.spriteLayer, linked});
      return;
    }
    if (type == kTilemapCel) return;  // said with the layer
    if (type != kRawCel && type != kCompressedCel) Damaged("a cel is of unknown kind " + std::to_string(type));
    if (layer.type != kImageLayer) return;
    const std::uint16_t w = chunk.U16();
    const std::uint16_t h = chunk.U16();
    const std::size_t bpp = static_cast<std::size_t>(depth_ / 8);
    // Computed in 64 bits: 65535 x 65535 pixels of 4 bytes come to more than 17 billion, beyond
    // what 32 bits hold.
    const std::uint64_t size = std::uint64_t{w} * h * bpp;
    inflated_ += size;
    if (inflated_ > kMaxInflatedBytes) TooLarge();
    // The pixels stay in the file's bytes until the cel is made; a
    // compressed cel's damage is found then.
    FileCel cel;
    cel.x = x;
    cel.y = y;
    cel.w = w;
    cel.h = h;
    cel.compressed = type == kCompressedCel;
    // Raw pixels must all be there, or Take throws. Compressed data has no length of its own and
    // is the rest of the chunk.
    cel.data = cel.compressed ? chunk.Rest() : chunk.Take(static_cast<std::size_t>(size));
    cel.opacity = opacity;
    // The overlap of cel and canvas, right and bottom exclusive. On a canvas 16 wide, a cel 10
    // wide at x = 12 covers 12 to 16.
    cel.rect = PixelRect{std::max<std::int32_t>(x, 0), std::max<std::int32_t>(y, 0),
                         std::min<std::int32_t>(x + w, width_), std::min<std::int32_t>(y + h, height_)};
    // A cel beside the canvas gives a reversed rectangle; it becomes the plain empty one so that
    // loops over it do nothing. The cel itself is kept, as links may name it.
    if (cel.rect.IsEmpty()) cel.rect = PixelRect{};
    row[layer.spriteLayer] = cel;
  }

  // Sets the entries first to last. Several chunks may each set a part: the first one drops
  // whatever the old chunks gave, and the later ones add to it.
  void ReadPalette(Bytes& chunk) {
    const std::uint32_t size = chunk.U32();
    const std::uint32_t first = chunk.U32();
    const std::uint32_t last = chunk.U32();
    chunk.Skip(8);
    // With first <= last < size <= 65536, the count last - first + 1 cannot overflow and each
    // index fits the resized palette.
    if (size > kMaxPaletteSize || first > last || last >= size) Damaged("its palette's numbers do not agree");
    // An entry takes at least 6 bytes, 2 of flags and 4 of colour. Dividing what is left avoids a
    // product that could overflow.
    if ((last - first + 1) > chunk.Left() / 6) Damaged("its palette ends early");
    if (!newPalette_) palette_.clear();
    newPalette_ = true;
    palette_.resize(std::max<std::size_t>(palette_.size(), size));
    for (std::uint32_t i = first; i <= last; ++i) {
      const std::uint16_t flags = chunk.U16();
      PaletteEntry& e = palette_[i];
      e.r = chunk.U8();
      e.g = chunk.U8();
      e.b = chunk.U8();
      e.a = chunk.U8();
      // The name is not kept, but it must be read past to reach the next entry.
      if (flags & 1) chunk.Text();
    }
  }

  // Each packet skips some entries and then sets a run, going on from where the packet before
  // ended: skip 2, count 3 sets entries 2 to 4, and a following skip of 1 starts at 6.
  void ReadOldPalette(Bytes& chunk, bool sixBits) {
    const std::uint16_t packets = chunk.U16();
    std::size_t index = 0;
    for (std::uint16_t p = 0; p < packets; ++p) {
      index += chunk.U8();
      std::size_t count = chunk.U8();
      // A byte cannot hold 256, so 0 stands for it.
      if (count == 0) count = 256;
      for (std::size_t i = 0; i < count; ++i, ++index) {
        PaletteEntry e;
        e.r = chunk.U8();
        e.g = chunk.U8();
        e.b = chunk.U8();
        if (sixBits) {
          // Spreads 0..63 over 0..255: 63 gives 255 and 32 gives 129. A byte above 63 would
          // overshoot, 100 giving 404, and is held at 255.
          e.r = static_cast<std::uint8_t>(std::min(255, e.r * 255 / 63));
          e.g = static_cast<std::uint8_t>(std::min(255, e.g * 255 / 63));
          e.b = static_cast<std::uint8_t>(std::min(255, e.b * 255 / 63));
        }
        if (index >= 256) Damaged("its palette has more than 256 colours");
        if (palette_.size() <= index) palette_.resize(index + 1);
        palette_[index] = e;
      }
    }
  }

  // A later chunk replaces the tags of an earlier one. Each tag is read to its end, even one whose
  // range is reversed or runs past the last frame, as the next starts right after it; such a tag
  // is then left out without a message.
  void ReadTags(Bytes& chunk) {
    const std::uint16_t count = chunk.U16();
    chunk.Skip(8);
    tags_.clear();
    for (std::uint16_t i = 0; i < count; ++i) {
      AseTag tag;
      tag.from = chunk.U16();
      tag.to = chunk.U16();
      tag.direction = chunk.U8();
      tag.repeat = chunk.U16();
      chunk.Skip(6);
      for (std::uint8_t& c : tag.color) c = chunk.U8();
      chunk.Skip(1);
      tag.name = chunk.Text();
      if (tag.from <= tag.to && tag.to < frameCount_) tags_.push_back(std::move(tag));
    }
  }

  [[noreturn]] void TooLarge() const {
    throw Failure("The sprite's cels would take more than " + std::to_string(kMaxCelBytes >> 20) + " MB");
  }

  // Keeps each message once, however many layers or cels give rise to it.
  void Note(const std::string& note) {
    if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(note);
  }

  // A pixel of the file's cels as RGBA: through the palette for an
  // indexed sprite, where the transparent index is transparent but in the
  // background layer.
  void PixelOf(const std::uint8_t* p, bool background, std::uint8_t* out) const {
    if (depth_ == 32) {
      std::memcpy(out, p, 4);
    } else if (depth_ == 16) {
      out[0] = out[1] = out[2] = p[0];
      // An index beyond the palette is no error; the pixel falls through to the last branch and
      // comes out transparent.
      out[3] = p[1];
    } else if ((background || p[0] != transparentIndex_) && p[0] < palette_.size()) {
      const PaletteEntry& e = palette_[p[0]];
      out[0] = e.r;
      out[1] = e.g;
      out[2] = e.b;
      out[3] = e.a;
    } else {
      out[0] = out[1] = out[2] = out[3] = 0;
    }
  }

  // One cel of the file as a cel of the sprite: its pixels where the file
  // puts them, `transparent` everywhere else and where alpha is 0; alpha
  // other than 0 and 255 kept beside. `clash` is set when a pixel that
  // shows has the colour `transparent`; `used`, when given, gets the
  // colours of all the pixels that show. `background`: the layer takes no
  // transparent index.
  SpriteCel MakeCel(const FileCel& cel, bool background, ColorValue transparent, bool& clash,
                    UsedColors* used, CelBuffer& buffer) const {
    // The file's pixels first: damaged ones fail before the picture's
    // memory is taken.
    const std::size_t bpp = static_cast<std::size_t>(depth_ / 8);
    // The size of the whole cel, not of the part on the canvas: compressed pixels can only be
    // unpacked from the start.
    const std::size_t size = static_cast<std::size_t>(cel.w) * static_cast<std::size_t>(cel.h) * bpp;
    const std::uint8_t* filePixels = cel.data.data();
    if (cel.compressed && !cel.rect.IsEmpty()) {
      std::uint8_t* inflated = buffer.Room(size);
      Inflate(cel.data, inflated, size);
      filePixels = inflated;
    }
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    std::vector<ColorValue> pixels(count, transparent);
    std::vector<std::uint8_t> alpha;
    const std::int32_t cw = cel.rect.right - cel.rect.left;
    for (std::int32_t y = cel.rect.top; y < cel.rect.bottom; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                              static_cast<std::size_t>(cel.rect.left);
      const std::uint8_t* fileRow =
          filePixels + (static_cast<std::size_t>(y - cel.y) * static_cast<std::size_t>(cel.w) +
                        static_cast<std::size_t>(cel.rect.left - cel.x)) * bpp;
      for (std::int32_t x = 0; x < cw; ++x) {
        std::uint8_t rgba[4];
        PixelOf(fileRow + static_cast<std::size_t>(x) * bpp, background, rgba);
        const std::uint8_t r = rgba[0], g = rgba[1], b = rgba[2], a = rgba[3];
        // Nothing to store: `pixels` already holds `transparent` here, and `alpha`, if it exists,
        // already holds 0.
        if (a == 0) continue;
        const ColorValue color = RgbToColor(r, g, b);
        pixels[row + static_cast<std::size_t>(x)] = color;
        clash |= color == transparent;
        if (used != nullptr) used->set(color);
        if (a != 255) {
          // `alpha` is made at the first half-transparent pixel, so a cel without any keeps it
          // empty. Pixels not reached yet still hold `transparent` and get 0. A pixel that shows
          // in that very colour would get 0 too, but then `clash` is set and the caller makes the
          // cels anew.
          if (alpha.empty()) {
            // Every pixel so far shows fully or not at all.
            alpha.resize(count);
            for (std::size_t k = 0; k < count; ++k) alpha[k] = pixels[k] == transparent ? 0 : 255;
          }
          alpha[row + static_cast<std::size_t>(x)] = a;
        } else if (!alpha.empty()) {
          alpha[row + static_cast<std::size_t>(x)] = 255;
        }
      }
    }
    SpriteCel made;
    made.picture.ReplaceResolved(width_, height_, std::move(pixels));
    made.alpha = std::move(alpha);
    made.opacity = cel.opacity;
    return made;
  }

  // Makes the sprite in an order that matters: frames and layers first so that cels have a place,
  // then the cels, then the links, which need their target cels set.
  AseDocument Build() {
    // The cels a sprite keeps: one picture each, links aside.
    std::uint64_t cels = 0;
    for (const auto& row : cels_) cels += row.size();
    // Each cel becomes a canvas of 4 bytes a pixel, however small it is in the file. At 8192 x
    // 8192 that is 256 MB, so four cels just fit the limit and a fifth is refused.
    if (cels * static_cast<std::uint64_t>(width_) * height_ * 4 > kMaxCelBytes) TooLarge();

    AseDocument document;
    document.sprite = Sprite(width_, height_);
    Sprite& sprite = document.sprite;
    // Frames and layers are inserted from 1 on, as the new sprite is taken to have its frame 0 and
    // layer 0 already.
    for (int f = 1; f < frameCount_; ++f) sprite.InsertFrame(f);
    for (int f = 0; f < frameCount_; ++f) sprite.Frame(f).durationMs = durations_[static_cast<std::size_t>(f)];
    std::vector<const FileLayer*> byLayer;
    for (const FileLayer& layer : layers_) {
      if (layer.spriteLayer < 0) continue;
      byLayer.push_back(&layer);
      SpriteLayer made{layer.name, layer.shown, (layer.flags & kLayerEditable) == 0,
                       MulUn8(layer.opacity, layer.groupOpacity)};
      if (layer.spriteLayer == 0) {
        sprite.Layer(0) = made;
      } else {
        sprite.InsertLayer(layer.spriteLayer, made);
      }
    }

    // The cels with the caller's transparent colour; made again with
    // another only when a pixel that shows has that one. Each is made
    // alone from its own bytes, so the work is shared among threads.
    struct Work {
      // One cel to make. `cel` points into cels_, which is not changed while the threads run.
      int frame;
      int layer;
      const FileCel* cel;
      bool background;
    };
    std::vector<Work> work;
    for (std::size_t f = 0; f < cels_.size(); ++f) {
      for (const auto& [layer, cel] : cels_[f]) {
        const bool background = (byLayer[static_cast<std::size_t>(layer)]->flags & kLayerBackground) != 0;
        work.push_back({static_cast<int>(f), layer, &cel, background});
      }
    }
    // Makes every cel with `transparent`; gives whether a pixel that shows
    // has that colour. With `used`, the colours of all pixels that show go
    // there too (a bitset a thread: only when the colour clashed).
    const auto makeCels = [&](ColorValue transparent, UsedColors* used) {
      std::vector<SpriteCel> made(work.size());
      bool clash = false;
      struct Seen {
        bool clash = false;
        std::unique_ptr<UsedColors> used;
      };
      ShareOut(
          work.size(),
          [&](const std::function<std::optional<std::size_t>()>& next) {
            Seen seen;
            if (used != nullptr) seen.used = std::make_unique<UsedColors>();
            CelBuffer buffer;
            while (const auto i = next()) {
              // The result vector has its full size before the threads start, and each writes just
              // the elements whose numbers it was given, so no lock is needed.
              made[*i] = MakeCel(*work[*i].cel, work[*i].background, transparent, seen.clash, seen.used.get(), buffer);
            }
            return seen;
          },
          [&](Seen seen) {
            clash |= seen.clash;
            if (used != nullptr) *used |= *seen.used;
          });
      // The sprite is changed here, after the shared work, by the calling thread alone. Running
      // makeCels again overwrites the cels of the run before.
      for (std::size_t i = 0; i < work.size(); ++i) sprite.SetCel(work[i].frame, work[i].layer, std::move(made[i]));
      return clash;
    };
    ColorValue transparent = preferred_ & kRgbMask;
    // Usually one run is enough. On a clash a second run collects the colours in use, and a third
    // makes the cels with a colour that is not among them, so no pixel that shows can be taken for
    // a transparent one.
    if (makeCels(transparent, nullptr)) {
      auto used = std::make_unique<UsedColors>();
      makeCels(transparent, used.get());
      const auto unused = UnusedColor(*used, transparent);
      if (!unused) throw Failure("The sprite uses every colour; its transparent pixels cannot be marked");
      transparent = *unused;
      makeCels(transparent, nullptr);
    }
    document.transparentColor = transparent;

    // Links in file order: a link to a link reaches the first cel.
    for (const Link& link : links_) {
      // A link whose target frame has no cel in that layer is left out, leaving the frame as it
      // was.
      if (sprite.Cel(link.to, link.layer) != nullptr) sprite.LinkCel(link.to, link.frame, link.layer);
    }
    document.tags = std::move(tags_);
    document.notes = std::move(notes_);
    return document;
  }

  // `frame` takes over the cel that `to` has in the sprite's layer `layer`; `to` is less than
  // `frame`.
  struct Link {
    int frame;
    int layer;
    int to;
  };

  std::span<const std::uint8_t> bytes_;
  ColorValue preferred_;
  int frameCount_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  int depth_ = 32;
  bool opacityValid_ = false;
  std::uint16_t speed_ = 0;
  std::uint8_t transparentIndex_ = 0;
  std::vector<std::int32_t> durations_;
  std::vector<FileLayer> layers_;
  int spriteLayers_ = 0;
  // cels_[frame]: the sprite layer's cel.
  std::vector<std::map<int, FileCel>> cels_;
  std::vector<Link> links_;
  std::vector<PaletteEntry> palette_;
  // Set by the first newer palette chunk; from then on old ones are ignored and further newer ones
  // add to palette_ without clearing it.
  bool newPalette_ = false;
  std::vector<AseTag> tags_;
  std::vector<std::string> notes_;
  // The sum of the cels' claimed pixel bytes so far, held against kMaxInflatedBytes.
  std::uint64_t inflated_ = 0;
  // After Scan: the sprite's layers, bottom first, and each frame's cels.
  std::vector<const FileLayer*> byLayer_;
  // The pointers lead into cels_, so linked frames share one cel and cels_ must not change after
  // Scan.
  std::vector<std::map<int, const FileCel*>> shown_;
};

// Little-endian words into a growing buffer.
class Out {
 public:
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  // The length has 16 bits, so a longer text is cut at 65535 bytes; the count written is that of
  // the bytes that follow.
  void Text(const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), 0xFFFF);
    U16(static_cast<std::uint16_t>(n));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // Overwrites four bytes written earlier as a placeholder; they must exist already.
  void PutU32At(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // A chunk: its size and type, then what `body` writes.
  template <typename Body>
  void Chunk(std::uint16_t type, Body&& body) {
    // Remembered as an offset and not as a pointer, because the buffer may move as `body` adds to
    // it. The size filled in at the end includes the 6 bytes of size and type, as ReadFrame
    // expects.
    const std::size_t start = bytes.size();
    U32(0);
    U16(type);
    body();
    PutU32At(start, static_cast<std::uint32_t>(bytes.size() - start));
  }
};

// `data` compressed, through `room` (kept from one cel to the next, never
// filled with zeros first).
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> data, CelBuffer& room) {
  // compressBound gives the largest size the result can have, so the room is enough for any data.
  // compress2 then sets `size` to what it used, and just that much is copied out.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::uint8_t* out = room.Room(size);
  if (compress2(out, &size, data.data(), static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw OutOfResources();
  return std::vector<std::uint8_t>(out, out + size);
}

}  // namespace

// Looks at the magic alone, which follows the 4-byte file size: E0 at offset 4 and A5 at 5. Fewer
// than 6 bytes give false; a true answer does not mean that the rest can be read.
bool LooksLikeAseFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 6 && bytes[4] == (kFileMagic & 0xFF) && bytes[5] == (kFileMagic >> 8);
}

// Keeps the scanned reader together with the buffer its compressed cels are inflated into. The
// marker passed on has no effect here, since composing gives alpha directly.
struct AseFrames::State {
  explicit State(std::span<const std::uint8_t> bytes) : reader(bytes, TransparentMarker) {}
  Reader reader;
  CelBuffer buffer;
};

// Reads and checks the whole file at once, so damage shows here and not at some later frame. The
// reader still draws from `bytes` afterwards, so the caller must keep them for the life of this
// object.
AseFrames::AseFrames(std::span<const std::uint8_t> bytes) {
  try {
    state_ = std::make_unique<State>(bytes);
    state_->reader.Scan();
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

// These are defaulted here and not in the class because unique_ptr needs the complete State to
// destroy it. A moved-from object has no state and may only be destroyed or assigned to.
AseFrames::~AseFrames() = default;
AseFrames::AseFrames(AseFrames&&) noexcept = default;
AseFrames& AseFrames::operator=(AseFrames&&) noexcept = default;

int AseFrames::FrameCount() const { return state_->reader.FrameCount(); }
std::int32_t AseFrames::Width() const { return state_->reader.Width(); }
std::int32_t AseFrames::Height() const { return state_->reader.Height(); }
std::int32_t AseFrames::DurationMs(int frame) const { return state_->reader.Duration(frame); }
int AseFrames::LayerCount() const { return static_cast<int>(state_->reader.SpriteLayers().size()); }
const std::string& AseFrames::LayerName(int layer) const {
  return state_->reader.SpriteLayers().at(static_cast<std::size_t>(layer))->name;
}
const std::vector<std::string>& AseFrames::Notes() const { return state_->reader.Notes(); }

// Although const, it writes to the buffer held in the state, so calls on one object must not
// overlap. A negative `layer` composes all the shown layers.
std::vector<std::uint8_t> AseFrames::ComposeRgba(int frame, int layer) const {
  if (frame < 0 || frame >= FrameCount()) throw std::out_of_range("no such frame");
  try {
    return state_->reader.Compose(frame, layer, state_->buffer);
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

AseDocument ReadAseFile(std::span<const std::uint8_t> bytes, ColorValue transparentColor) {
  try {
    return Reader(bytes, transparentColor).Read();
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

// Writes 32-bit RGBA with all layers as plain image layers at the top level. Pixels of
// `transparentColor` are written with alpha 0, so it must be the colour the sprite marks its
// transparent pixels with.
std::vector<std::uint8_t> WriteAseFile(const Sprite& sprite, std::span<const AseTag> tags, ColorValue transparentColor) {
  const std::int32_t width = sprite.Width();
  const std::int32_t height = sprite.Height();
  // These four numbers are written in 16 bits each and would lose their upper bits without a word.
  if (sprite.FrameCount() > 0xFFFF || sprite.LayerCount() > 0xFFFF || width > 0xFFFF || height > 0xFFFF)
    throw Failure("The sprite has too many frames or layers for its file");
  Out out;
  out.U32(0);  // the file's size, at the end
  out.U16(kFileMagic);
  out.U16(static_cast<std::uint16_t>(sprite.FrameCount()));
  out.U16(static_cast<std::uint16_t>(width));
  out.U16(static_cast<std::uint16_t>(height));
  out.U16(32);
  out.U32(1);  // layer opacity is valid
  out.U16(static_cast<std::uint16_t>(std::clamp(sprite.Frame(0).durationMs, 1, 0xFFFF)));
  out.Zeros(8);
  out.U8(0);   // transparent index (indexed sprites only)
  out.Zeros(3);
  out.U16(1);  // colours in the palette
  out.U8(1);   // pixel ratio 1:1
  out.U8(1);
  // Fills up to the fixed 128 bytes, whatever was written so far: 36 bytes here, so 92 zeros.
  out.Zeros(kHeaderSize - out.bytes.size());

  // Each cel's pixels packed first, each cel once however many frames it
  // is linked into, shared among threads: the cel cut to its pixels that
  // are not transparent, compressed.
  struct PackedCel {
    PixelRect box;
    std::vector<std::uint8_t> bytes;
  };
  std::map<const SpriteCel*, std::size_t> packedIndex;
  std::vector<const SpriteCel*> toPack;
  for (int f = 0; f < sprite.FrameCount(); ++f) {
    for (int l = 0; l < sprite.LayerCount(); ++l) {
      const SpriteCel* cel = sprite.Cel(f, l);
      // Linked frames give the same cel pointer, so the address tells whether a cel was met
      // before. emplace reports true only for a new one, and the index it stores is the place
      // push_back then fills.
      if (cel != nullptr && packedIndex.emplace(cel, toPack.size()).second) toPack.push_back(cel);
    }
  }
  std::vector<PackedCel> packed(toPack.size());
  ShareOut(
      toPack.size(),
      [&](const std::function<std::optional<std::size_t>()>& next) {
        std::vector<std::uint8_t> rgba;
        CelBuffer room;
        while (const auto n = next()) {
          const SpriteCel* cel = toPack[*n];
          const std::span<const ColorValue> pixels = cel->picture.Pixels();
          const auto alphaAt = [&](std::size_t i) -> std::uint8_t {
            if (pixels[i] == transparentColor) return 0;
            return cel->alpha.empty() ? 255 : cel->alpha[i];
          };
          // Starts reversed, so the first pixel that shows sets all four sides: one at (5, 2)
          // gives 5, 2, 6, 3, with right and bottom exclusive. With none it stays reversed and
          // counts as empty.
          PixelRect box{width, height, 0, 0};
          for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
              if (alphaAt(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) == 0)
                continue;
              box.left = std::min(box.left, x);
              box.top = std::min(box.top, y);
              box.right = std::max(box.right, x + 1);
              box.bottom = std::max(box.bottom, y + 1);
            }
          }
          packed[*n].box = box;
          if (box.IsEmpty()) continue;  // nothing shows: written as no cel
          rgba.resize(static_cast<std::size_t>(box.right - box.left) * static_cast<std::size_t>(box.bottom - box.top) * 4);
          std::size_t o = 0;
          for (std::int32_t y = box.top; y < box.bottom; ++y) {
            for (std::int32_t x = box.left; x < box.right; ++x, o += 4) {
              const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
              const std::uint8_t a = alphaAt(i);
              // A pixel that does not show is written all zeros.
              const ColorValue c = a == 0 ? 0 : pixels[i];
              rgba[o] = RedOf(c);
              rgba[o + 1] = GreenOf(c);
              rgba[o + 2] = BlueOf(c);
              rgba[o + 3] = a;
            }
          }
          // Each thread writes only the entries it was given; `rgba` and `room` are its own and
          // keep their memory from cel to cel.
          packed[*n].bytes = Deflate(rgba, room);
        }
        return 0;
      },
      [](int) {});

  for (int f = 0; f < sprite.FrameCount(); ++f) {
    const std::size_t frameStart = out.bytes.size();
    out.U32(0);
    out.U16(kFrameMagic);
    out.U16(0);  // chunks, below
    // At least 1, because a frame duration of 0 is read as the header's speed.
    out.U16(static_cast<std::uint16_t>(std::clamp(sprite.Frame(f).durationMs, 1, 0xFFFF)));
    out.Zeros(2);
    out.U32(0);
    std::uint32_t chunks = 0;
    if (f == 0) {
      // One opaque black entry, matching the count of 1 in the header; 32-bit pixels do not go
      // through the palette.
      out.Chunk(kPaletteChunk, [&] {
        out.U32(1);
        out.U32(0);
        out.U32(0);
        out.Zeros(8);
        out.U16(0);
        out.U8(0);
        out.U8(0);
        out.U8(0);
        out.U8(255);
      });
      ++chunks;
      // Layers stand in the first frame, ahead of its cels, since a reader looks up a cel's layer
      // number among the layers read so far.
      for (int l = 0; l < sprite.LayerCount(); ++l) {
        const SpriteLayer& layer = sprite.Layer(l);
        out.Chunk(kLayerChunk, [&] {
          out.U16(static_cast<std::uint16_t>((layer.visible ? kLayerVisible : 0) | (layer.locked ? 0 : kLayerEditable)));
          out.U16(kImageLayer);
          out.U16(0);
          out.U16(0);
          out.U16(0);
          out.U16(0);  // normal blending
          out.U8(layer.opacity);
          out.Zeros(3);
          out.Text(layer.name);
        });
        ++chunks;
      }
      if (!tags.empty()) {
        out.Chunk(kTagsChunk, [&] {
          out.U16(static_cast<std::uint16_t>(std::min<std::size_t>(tags.size(), 0xFFFF)));
          out.Zeros(8);
          for (const AseTag& tag : tags.first(std::min<std::size_t>(tags.size(), 0xFFFF))) {
            out.U16(static_cast<std::uint16_t>(tag.from));
            out.U16(static_cast<std::uint16_t>(tag.to));
            out.U8(tag.direction);
            out.U16(tag.repeat);
            out.Zeros(6);
            for (const std::uint8_t c : tag.color) out.U8(c);
            out.U8(0);
            out.Text(tag.name);
          }
        });
        ++chunks;
      }
    }
    for (int l = 0; l < sprite.LayerCount(); ++l) {
      const SpriteCel* cel = sprite.Cel(f, l);
      if (cel == nullptr) continue;
      int linkedTo = -1;
      // Finds the first frame that holds this very cel in the same layer. That frame gets the
      // pixels and later ones a link back to it, so links always point to earlier frames.
      for (int earlier = 0; earlier < f && linkedTo < 0; ++earlier)
        if (sprite.Cel(earlier, l) == cel) linkedTo = earlier;
      const PackedCel& pack = packed[packedIndex.at(cel)];
      const PixelRect& box = pack.box;
      // Nothing to show: an empty cel, in every frame it is linked into (a
      // link would name a frame that has no cel of the layer).
      if (box.IsEmpty()) continue;
      out.Chunk(kCelChunk, [&] {
        out.U16(static_cast<std::uint16_t>(l));
        out.U16(static_cast<std::uint16_t>(linkedTo < 0 ? box.left : 0));
        out.U16(static_cast<std::uint16_t>(linkedTo < 0 ? box.top : 0));
        out.U8(cel->opacity);
        out.U16(linkedTo < 0 ? kCompressedCel : kLinkedCel);
        out.Zeros(7);
        if (linkedTo >= 0) {
          out.U16(static_cast<std::uint16_t>(linkedTo));
          return;
        }
        const std::int32_t w = box.right - box.left;
        const std::int32_t h = box.bottom - box.top;
        out.U16(static_cast<std::uint16_t>(w));
        out.U16(static_cast<std::uint16_t>(h));
        out.bytes.insert(out.bytes.end(), pack.bytes.begin(), pack.bytes.end());
      });
      ++chunks;
    }
    out.PutU32At(frameStart, static_cast<std::uint32_t>(out.bytes.size() - frameStart));
    // The 16-bit count stops at 65535 while the full one goes into the 32-bit field at offset 12,
    // which ReadFrame prefers when it is not 0.
    out.bytes[frameStart + 6] = static_cast<std::uint8_t>(std::min<std::uint32_t>(chunks, 0xFFFF));
    out.bytes[frameStart + 7] = static_cast<std::uint8_t>(std::min<std::uint32_t>(chunks, 0xFFFF) >> 8);
    out.PutU32At(frameStart + 12, chunks);
  }
  out.PutU32At(0, static_cast<std::uint32_t>(out.bytes.size()));
  // The move is spelled out because a member of a local object is not moved by itself on return;
  // without it the whole file would be copied.
  return std::move(out.bytes);
}

}  // namespace tessaline
