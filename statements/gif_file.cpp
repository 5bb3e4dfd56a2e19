#include "statements/gif_file.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "core/failure.h"
#include "statements/unused_color.h"

namespace tessaline {
namespace {

// What an animation may cost: its frames' pictures (four bytes a pixel),
// and the pixels decoded on the way, which may lie off the screen. A file
// that would need more is refused before the memory is taken.
constexpr std::uint64_t kMaxFrameBytes = std::uint64_t{1} << 30;
constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t{1} << 30;

// A screen pixel no image has drawn (or one disposed of): a value no
// colour has.
constexpr ColorValue kClear = 0xFFFFFFFFu;

constexpr int kNetscapeLoopBlock = 1;

[[noreturn]] void Damaged(const std::string& what) { throw Failure("The GIF file is damaged: " + what); }

// giflib's reason for an error code, as the end of a sentence.
std::string Reason(int error) {
  const char* text = GifErrorString(error);
  std::string reason = text != nullptr ? text : "error " + std::to_string(error);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

[[noreturn]] void GifError(int error) {
  if (error == D_GIF_ERR_NOT_ENOUGH_MEM || error == E_GIF_ERR_NOT_ENOUGH_MEM) throw OutOfResources();
  Damaged(Reason(error));
}

[[noreturn]] void TooLarge() {
  throw Failure("The animation's frames would take more than " + std::to_string(kMaxFrameBytes >> 20) + " MB");
}

struct Source {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
  bool AtEnd() const { return at == bytes.size(); }
};

int ReadBytes(GifFileType* gif, GifByteType* into, int count) {
  auto* source = static_cast<Source*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(count, 0)),
                                              source->bytes.size() - source->at);
  if (n > 0) std::memcpy(into, source->bytes.data() + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

// What the file's blocks say before any image is decoded: how many images
// it has, how many pixels they hold, and the first one's extent. Only the
// block lengths are followed; where they stop making sense the walk stops,
// and the decoder says what is wrong.
struct Outline {
  std::uint64_t images = 0;
  std::uint64_t pixels = 0;
  std::int32_t firstRight = 0;
  std::int32_t firstBottom = 0;
};

Outline OutlineOf(std::span<const std::uint8_t> bytes) {
  Outline outline;
  const std::size_t size = bytes.size();
  const auto word = [&](std::size_t at) { return static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8); };
  // Sub-blocks, each its length then its bytes, to an empty one.
  const auto skipBlocks = [&](std::size_t at) {
    while (at < size) {
      const std::size_t n = bytes[at];
      at += 1 + n;
      if (n == 0) break;
    }
    return at;
  };
  if (size < 13) return outline;
  std::size_t at = 13;
  if (bytes[10] & 0x80) at += 3 * (std::size_t{2} << (bytes[10] & 7));
  while (at < size) {
    if (bytes[at] == 0x21) {  // an extension: its label, then its blocks
      at = skipBlocks(at + 2);
    } else if (bytes[at] == 0x2C && size - at >= 10) {  // an image
      const std::int32_t left = word(at + 1);
      const std::int32_t top = word(at + 3);
      const std::int32_t w = word(at + 5);
      const std::int32_t h = word(at + 7);
      const std::uint8_t flags = bytes[at + 9];
      at += 10;
      if (flags & 0x80) at += 3 * (std::size_t{2} << (flags & 7));
      at = skipBlocks(at + 1);  // past the code size
      if (outline.images++ == 0) {
        outline.firstRight = left + w;
        outline.firstBottom = top + h;
      }
      outline.pixels += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    } else {
      break;  // the end mark, or bytes that start no block
    }
  }
  return outline;
}

struct CloseDecoder {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

struct Frame {
  std::vector<ColorValue> pixels;  // kClear where transparent
  std::int32_t durationMs = SpriteFrame::kDefaultDurationMs;
};

// One file read into frames, a record at a time, so that each image's size
// is checked before anything is made for it and only a row of it is held.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, ColorValue transparentColor)
      : source_{bytes, 0}, preferred_(transparentColor) {}

  GifDocument Read() {
    int error = 0;
    gif_.reset(DGifOpen(&source_, ReadBytes, &error));
    if (!gif_) GifError(error);
    width_ = gif_->SWidth;
    height_ = gif_->SHeight;
    // The whole file's cost, before anything is decoded (a screen of no
    // pixels takes the first image's extent); each image is checked again
    // as it comes.
    const Outline outline = OutlineOf(source_.bytes);
    const bool noScreen = width_ == 0 || height_ == 0;
    const std::int32_t w = noScreen ? outline.firstRight : width_;
    const std::int32_t h = noScreen ? outline.firstBottom : height_;
    CheckScreen(w, h);
    if (outline.images * static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * sizeof(ColorValue) > kMaxFrameBytes)
      TooLarge();
    if (outline.pixels > kMaxDecodedPixels) TooLarge();
    for (bool done = false; !done;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) {
        // The end of the data, or bytes that start no record, after a
        // whole image: the images so far, as browsers show them.
        if (!frames_.empty()) {
          Note("The file ends early; the frames before that are kept");
          break;
        }
        Fail();
      }
      switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
          ReadImage();
          break;
        case EXTENSION_RECORD_TYPE:
          ReadExtension();
          break;
        case TERMINATE_RECORD_TYPE:
          done = true;
          break;
        default:
          Fail();
      }
    }
    if (frames_.empty()) Damaged("it has no image");
    return Build();
  }

 private:
  [[noreturn]] void Fail() const { GifError(gif_->Error); }

  static void CheckScreen(std::int32_t width, std::int32_t height) {
    if (width > Picture::kMaxSide || height > Picture::kMaxSide)
      throw Failure("The animation is " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; the largest is 8192 x 8192");
  }

  std::size_t ScreenPixels() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

  void ReadExtension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) Fail();
    bool first = true;
    bool netscape = false;
    while (block != nullptr) {
      const std::size_t length = block[0];
      const GifByteType* data = block + 1;
      if (code == GRAPHICS_EXT_FUNC_CODE && first) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(length, data, &control) == GIF_OK) control_ = control;
      } else if (code == APPLICATION_EXT_FUNC_CODE && first) {
        netscape = length == 11 && (std::memcmp(data, "NETSCAPE2.0", 11) == 0 || std::memcmp(data, "ANIMEXTS1.0", 11) == 0);
      } else if (netscape && length == 3 && data[0] == kNetscapeLoopBlock) {
        if ((data[1] | data[2] << 8) != 0) Note("The file's repeat count is not kept: the animation loops");
      }
      first = false;
      if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) Fail();
    }
    if (code == PLAINTEXT_EXT_FUNC_CODE) {
      Note("Text drawn by the file is not shown");
      control_.reset();  // it was the text's
    }
  }

  void ReadImage() {
    if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) Fail();
    const GifImageDesc& image = gif_->Image;
    const std::int32_t left = image.Left;
    const std::int32_t top = image.Top;
    const std::int32_t w = image.Width;
    const std::int32_t h = image.Height;
    if (frames_.empty()) {
      // A screen of no pixels takes the first image's extent.
      if (width_ == 0 || height_ == 0) {
        width_ = left + w;
        height_ = top + h;
        if (width_ == 0 || height_ == 0) Damaged("the animation has no pixels");
        CheckScreen(width_, height_);
      }
    }
    decoded_ += static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
    if (decoded_ > kMaxDecodedPixels) TooLarge();
    if ((frames_.size() + 1) * ScreenPixels() * sizeof(ColorValue) > kMaxFrameBytes) TooLarge();
    if (frames_.empty()) canvas_.assign(ScreenPixels(), kClear);

    // The colours: the image's map, else the file's; past either, black.
    std::array<ColorValue, 256> colors{};
    colors.fill(kBlack);
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap;
    if (map != nullptr) {
      for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        const GifColorType& c = map->Colors[i];
        colors[static_cast<std::size_t>(i)] = RgbToColor(c.Red, c.Green, c.Blue);
      }
    }
    const GraphicsControlBlock control = control_.value_or(GraphicsControlBlock{0, false, 0, NO_TRANSPARENT_COLOR});
    control_.reset();

    std::vector<ColorValue> before;
    if (control.DisposalMode == DISPOSE_PREVIOUS) before = canvas_;

    // The part of the image on the screen, in the image's columns (an
    // image starts at or right of the screen's top left corner).
    const std::int32_t shown = std::clamp(width_ - left, 0, w);
    if (w == 0 || h == 0) {
      SkipImageData();
    } else {
      std::vector<GifPixelType> row(static_cast<std::size_t>(w));
      const auto readRow = [&](std::int32_t y) {
        if (DGifGetLine(gif_.get(), row.data(), w) == GIF_ERROR) Fail();
        const std::int32_t sy = top + y;
        if (sy >= height_) return;
        const std::size_t at = static_cast<std::size_t>(sy) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(left);
        for (std::int32_t x = 0; x < shown; ++x) {
          const int index = row[static_cast<std::size_t>(x)];
          if (index != control.TransparentColor) canvas_[at + static_cast<std::size_t>(x)] = colors[static_cast<std::size_t>(index)];
        }
      };
      if (image.Interlace) {
        // Every 8th row from 0, every 8th from 4, every 4th from 2, every
        // 2nd from 1.
        constexpr std::int32_t kStart[] = {0, 4, 2, 1};
        constexpr std::int32_t kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
          for (std::int32_t y = kStart[pass]; y < h; y += kStep[pass]) readRow(y);
      } else {
        for (std::int32_t y = 0; y < h; ++y) readRow(y);
      }
    }

    Frame frame;
    frame.pixels = canvas_;
    frame.durationMs = control.DelayTime <= 1 ? SpriteFrame::kDefaultDurationMs : control.DelayTime * 10;
    frames_.push_back(std::move(frame));

    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (std::int32_t y = top; y < std::min(top + h, height_) && shown > 0; ++y) {
        const auto at = canvas_.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                                                      static_cast<std::size_t>(left));
        std::fill(at, at + shown, kClear);
      }
    } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
      canvas_ = std::move(before);
    }
  }

  // An image of no pixels still has its compressed data, which is passed
  // over.
  void SkipImageData() {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_.get(), &codeSize, &block) == GIF_ERROR) Fail();
    while (block != nullptr)
      if (DGifGetCodeNext(gif_.get(), &block) == GIF_ERROR) Fail();
  }

  void Note(const std::string& note) {
    if (std::find(notes_.begin(), notes_.end(), note) == notes_.end()) notes_.push_back(note);
  }

  GifDocument Build() {
    // The caller's colour for the transparent pixels, or the next one no
    // pixel that shows has (the colours that show are gathered only then).
    // The colour must differ from every pixel that shows even when none is
    // transparent: the sprite composes pixels of that colour as
    // transparent.
    ColorValue transparent = preferred_ & kRgbMask;
    bool taken = false;
    for (const Frame& frame : frames_)
      taken = taken || std::find(frame.pixels.begin(), frame.pixels.end(), transparent) != frame.pixels.end();
    if (taken) {
      auto used = std::make_unique<UsedColors>();
      for (const Frame& frame : frames_)
        for (const ColorValue c : frame.pixels)
          if (c != kClear) used->set(c);
      const auto unused = UnusedColor(*used, transparent);
      if (!unused) throw Failure("The animation uses every colour; its transparent pixels cannot be marked");
      transparent = *unused;
    }

    GifDocument document;
    document.sprite = Sprite(width_, height_);
    Sprite& sprite = document.sprite;
    const int count = static_cast<int>(frames_.size());
    for (int f = 1; f < count; ++f) sprite.InsertFrame(f);
    for (int f = 0; f < count; ++f) {
      Frame& frame = frames_[static_cast<std::size_t>(f)];
      std::replace(frame.pixels.begin(), frame.pixels.end(), kClear, transparent);
      Picture picture;
      picture.ReplaceResolved(width_, height_, std::move(frame.pixels));
      sprite.SetCel(f, 0, std::move(picture));
      sprite.Frame(f).durationMs = frame.durationMs;
    }
    document.transparentColor = transparent;
    document.notes = std::move(notes_);
    return document;
  }

  Source source_;
  ColorValue preferred_;
  std::unique_ptr<GifFileType, CloseDecoder> gif_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<ColorValue> canvas_;
  std::vector<Frame> frames_;
  std::optional<GraphicsControlBlock> control_;
  std::uint64_t decoded_ = 0;
  std::vector<std::string> notes_;
};

// --- Writing.

int WriteBytes(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  if (count > 0) out->insert(out->end(), bytes, bytes + count);
  return count;
}

struct CloseEncoder {
  void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
struct FreeMap {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using MapPtr = std::unique_ptr<ColorMapObject, FreeMap>;

// The distinct colours of `pixels` other than `transparent`, sorted, while
// there are at most `limit`; `*transparentSeen` tells whether a pixel has
// `transparent`. Returns false once there are more than `limit`.
bool CollectColors(std::span<const ColorValue> pixels, ColorValue transparent, std::size_t limit,
                   std::vector<ColorValue>& colors, bool* transparentSeen) {
  ColorValue last = kClear;
  bool fits = colors.size() <= limit;
  for (const ColorValue c : pixels) {
    if (c == transparent) {
      *transparentSeen = true;
      continue;
    }
    if (c == last || !fits) continue;
    last = c;
    const auto at = std::lower_bound(colors.begin(), colors.end(), c);
    if (at != colors.end() && *at == c) continue;
    colors.insert(at, c);
    fits = colors.size() <= limit;
  }
  return fits;
}

// A colour map: what each colour becomes (sorted colours, their indices)
// and the map's entries.
struct Palette {
  std::vector<ColorValue> colors;       // sorted
  std::vector<std::uint8_t> indices;    // beside `colors`
  std::vector<ColorValue> entries;      // index -> colour

  static Palette Exact(std::vector<ColorValue> colors) {
    Palette palette;
    palette.entries = colors;
    palette.indices.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) palette.indices[i] = static_cast<std::uint8_t>(i);
    palette.colors = std::move(colors);
    return palette;
  }

  std::uint8_t IndexOf(ColorValue c) const {
    const auto at = std::lower_bound(colors.begin(), colors.end(), c);
    return indices[static_cast<std::size_t>(at - colors.begin())];
  }
};

// Median cut: the frame's colours, weighted by their pixels, split into
// at most `target` boxes, each box's colour the mean of its pixels.
Palette ReducedPalette(std::span<const ColorValue> pixels, ColorValue transparent, std::size_t target) {
  std::vector<ColorValue> sorted;
  sorted.reserve(pixels.size());
  for (const ColorValue c : pixels)
    if (c != transparent) sorted.push_back(c);
  std::sort(sorted.begin(), sorted.end());
  struct Weighted {
    ColorValue color;
    std::uint64_t count;
  };
  std::vector<Weighted> items;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    items.push_back({sorted[i], j - i});
    i = j;
  }
  sorted = {};

  const auto channel = [](ColorValue c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); };
  struct Box {
    std::size_t begin, end;
    int widest;  // the channel of the largest spread
    int spread;
  };
  const auto measure = [&](std::size_t begin, std::size_t end) {
    Box box{begin, end, 0, -1};
    for (int k = 0; k < 3; ++k) {
      int lo = 255, hi = 0;
      for (std::size_t i = begin; i < end; ++i) {
        lo = std::min(lo, channel(items[i].color, k));
        hi = std::max(hi, channel(items[i].color, k));
      }
      if (hi - lo > box.spread) box = Box{begin, end, k, hi - lo};
    }
    return box;
  };
  std::vector<Box> boxes{measure(0, items.size())};
  while (boxes.size() < target) {
    // The box of the widest spread that still holds two colours.
    auto widest = boxes.end();
    for (auto it = boxes.begin(); it != boxes.end(); ++it)
      if (it->end - it->begin >= 2 && (widest == boxes.end() || it->spread > widest->spread)) widest = it;
    if (widest == boxes.end()) break;
    const Box box = *widest;
    const int k = box.widest;
    std::sort(items.begin() + static_cast<std::ptrdiff_t>(box.begin), items.begin() + static_cast<std::ptrdiff_t>(box.end),
              [&](const Weighted& a, const Weighted& b) { return channel(a.color, k) < channel(b.color, k); });
    std::uint64_t total = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) total += items[i].count;
    // Split where half the box's pixels lie below, leaving a colour on
    // each side.
    std::size_t split = box.begin + 1;
    for (std::uint64_t below = items[box.begin].count; split < box.end - 1 && below * 2 < total; ++split)
      below += items[split].count;
    *widest = measure(box.begin, split);
    boxes.push_back(measure(split, box.end));
  }

  Palette palette;
  std::vector<std::pair<ColorValue, std::uint8_t>> lookup;
  lookup.reserve(items.size());
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    std::uint64_t sum[3] = {0, 0, 0};
    std::uint64_t total = 0;
    for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
      for (int k = 0; k < 3; ++k) sum[k] += static_cast<std::uint64_t>(channel(items[i].color, k)) * items[i].count;
      total += items[i].count;
      lookup.emplace_back(items[i].color, static_cast<std::uint8_t>(b));
    }
    const auto mean = [&](int k) { return static_cast<std::uint8_t>((sum[k] + total / 2) / std::max<std::uint64_t>(total, 1)); };
    palette.entries.push_back(RgbToColor(mean(0), mean(1), mean(2)));
  }
  std::sort(lookup.begin(), lookup.end());
  for (const auto& [color, index] : lookup) {
    palette.colors.push_back(color);
    palette.indices.push_back(index);
  }
  return palette;
}

// The palette's entries, and `transparentSlot` more, as a map of a power
// of two entries (giflib's rule), the rest black.
MapPtr MakeMap(const Palette& palette, bool transparentSlot) {
  const int used = static_cast<int>(palette.entries.size()) + (transparentSlot ? 1 : 0);
  const int size = 1 << GifBitSize(std::max(used, 2));
  std::vector<GifColorType> colors(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < palette.entries.size(); ++i)
    colors[i] = GifColorType{RedOf(palette.entries[i]), GreenOf(palette.entries[i]), BlueOf(palette.entries[i])};
  MapPtr map(GifMakeMapObject(size, colors.data()));
  if (!map) throw OutOfResources();
  return map;
}

[[noreturn]] void WriteFailed(int error) {
  if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw OutOfResources();
  throw Failure("The GIF file could not be made: " + Reason(error));
}

}  // namespace

bool LooksLikeGifFile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 6 &&
         (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

GifDocument ReadGifFile(std::span<const std::uint8_t> bytes, ColorValue transparentColor) {
  try {
    return Reader(bytes, transparentColor).Read();
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

std::vector<std::uint8_t> WriteGifFile(const Sprite& sprite, ColorValue transparentColor) {
  try {
    const std::int32_t width = sprite.Width();
    const std::int32_t height = sprite.Height();
    const int frames = sprite.FrameCount();

    // The animation's colours, while they fit in one map, and whether any
    // pixel is transparent.
    std::vector<ColorValue> all;
    bool anyTransparent = false;
    bool fitsOneMap = true;
    for (int f = 0; f < frames; ++f) {
      const Picture picture = sprite.ComposeFrame(f, transparentColor);
      fitsOneMap = CollectColors(picture.Pixels(), transparentColor, 256, all, &anyTransparent) && fitsOneMap;
    }
    fitsOneMap = fitsOneMap && all.size() + (anyTransparent ? 1 : 0) <= 256;

    std::vector<std::uint8_t> bytes;
    int error = 0;
    std::unique_ptr<GifFileType, CloseEncoder> gif(EGifOpen(&bytes, WriteBytes, &error));
    if (!gif) WriteFailed(error);
    const auto check = [&](int result) {
      if (result == GIF_ERROR) WriteFailed(gif->Error);
    };
    EGifSetGifVersion(gif.get(), true);

    Palette global;
    MapPtr globalMap;
    if (fitsOneMap) {
      global = Palette::Exact(all);
      globalMap = MakeMap(global, anyTransparent);
    }
    all = {};
    check(EGifPutScreenDesc(gif.get(), width, height, 8, 0, globalMap.get()));

    // Played over and over.
    check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0"));
    const GifByteType loop[3] = {kNetscapeLoopBlock, 0, 0};
    check(EGifPutExtensionBlock(gif.get(), 3, loop));
    check(EGifPutExtensionTrailer(gif.get()));

    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (int f = 0; f < frames; ++f) {
      const Picture picture = sprite.ComposeFrame(f, transparentColor);
      const std::span<const ColorValue> pixels = picture.Pixels();
      Palette local;
      MapPtr localMap;
      bool transparentHere = false;
      if (!fitsOneMap) {
        std::vector<ColorValue> colors;
        const bool fits = CollectColors(pixels, transparentColor, 256, colors, &transparentHere);
        const std::size_t room = transparentHere ? 255 : 256;
        local = fits && colors.size() <= room ? Palette::Exact(std::move(colors))
                                              : ReducedPalette(pixels, transparentColor, room);
        localMap = MakeMap(local, transparentHere);
      } else {
        transparentHere = anyTransparent;
      }
      const Palette& palette = fitsOneMap ? global : local;
      const int transparentIndex = transparentHere ? static_cast<int>(palette.entries.size()) : NO_TRANSPARENT_COLOR;

      GraphicsControlBlock control{};
      control.DisposalMode = anyTransparent ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
      control.UserInputFlag = false;
      control.DelayTime = std::clamp((sprite.Frame(f).durationMs + 5) / 10, 2, 0xFFFF);
      control.TransparentColor = transparentIndex;
      GifByteType extension[4];
      const std::size_t length = EGifGCBToExtension(&control, extension);
      check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));

      // giflib drops the last frame's own map without freeing it when this
      // one has none.
      if (!localMap && gif->Image.ColorMap != nullptr) {
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
      }
      check(EGifPutImageDesc(gif.get(), 0, 0, width, height, false, localMap.get()));
      for (std::int32_t y = 0; y < height; ++y) {
        const ColorValue* line = picture.Row(y);
        for (std::int32_t x = 0; x < width; ++x) {
          const ColorValue c = line[x];
          row[static_cast<std::size_t>(x)] =
              c == transparentColor ? static_cast<GifPixelType>(transparentIndex) : palette.IndexOf(c);
        }
        check(EGifPutLine(gif.get(), row.data(), width));
      }
    }
    const int closed = EGifCloseFile(gif.release(), &error);
    if (closed == GIF_ERROR) WriteFailed(error);
    return bytes;
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }
}

}  // namespace tessaline
