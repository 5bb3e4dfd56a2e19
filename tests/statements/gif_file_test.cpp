// GIF files: what Tessaline writes reads back as the same frames, delays
// and transparency, with colours exact wherever they fit; files made here
// with giflib's encoder, as other programs write them (disposal methods,
// local maps, interlacing, images past the screen), read as browsers show
// them; damaged and hostile files give one message and nothing else.

#include "statements/gif_file.h"

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/sprite.h"

namespace tessaline {
namespace {

constexpr ColorValue kRed = RgbToColor(255, 0, 0);
constexpr ColorValue kGreen = RgbToColor(0, 255, 0);
constexpr ColorValue kBlue = RgbToColor(0, 0, 255);
constexpr ColorValue T = TransparentMarker;

int Append(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + count);
  return count;
}

// A GIF written a record at a time with giflib's encoder.
class GifBuilder {
 public:
  GifBuilder(int width, int height, const std::vector<ColorValue>& globalColors) {
    int error = 0;
    gif_ = EGifOpen(&bytes_, Append, &error);
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = globalColors.empty() ? nullptr : Map(globalColors);
    EXPECT_EQ(EGifPutScreenDesc(gif_, width, height, 8, 0, map), GIF_OK);
    GifFreeMapObject(map);
  }
  ~GifBuilder() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }

  void Control(int disposal, int delay, int transparentIndex = NO_TRANSPARENT_COLOR) {
    GraphicsControlBlock control{disposal, false, delay, transparentIndex};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EXPECT_EQ(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension), GIF_OK);
  }
  void Loop(int count) {
    EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0");
    const GifByteType loop[3] = {1, static_cast<GifByteType>(count), static_cast<GifByteType>(count >> 8)};
    EGifPutExtensionBlock(gif_, 3, loop);
    EGifPutExtensionTrailer(gif_);
  }
  void Comment(const char* text) { EGifPutComment(gif_, text); }
  // Rows of indices, in the order they are stored (interlaced or not).
  void Image(int left, int top, int width, const std::vector<std::vector<GifPixelType>>& rows,
             const std::vector<ColorValue>& localColors = {}, bool interlaced = false) {
    ColorMapObject* map = localColors.empty() ? nullptr : Map(localColors);
    // giflib drops the last image's own map without freeing it when this
    // one has none: freed here.
    if (map == nullptr && gif_->Image.ColorMap != nullptr) {
      GifFreeMapObject(gif_->Image.ColorMap);
      gif_->Image.ColorMap = nullptr;
    }
    EXPECT_EQ(EGifPutImageDesc(gif_, left, top, width, static_cast<int>(rows.size()), interlaced, map), GIF_OK);
    GifFreeMapObject(map);
    for (std::vector<GifPixelType> row : rows) EXPECT_EQ(EGifPutLine(gif_, row.data(), width), GIF_OK);
  }
  std::vector<std::uint8_t> Finish() {
    EGifCloseFile(gif_, nullptr);
    gif_ = nullptr;
    return bytes_;
  }

 private:
  static ColorMapObject* Map(const std::vector<ColorValue>& colors) {
    const int size = 1 << GifBitSize(static_cast<int>(colors.size()));
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colors.size(); ++i) entries[i] = {RedOf(colors[i]), GreenOf(colors[i]), BlueOf(colors[i])};
    return GifMakeMapObject(size, entries.data());
  }

  std::vector<std::uint8_t> bytes_;
  GifFileType* gif_ = nullptr;
};

// giflib's own reading of a file, to look at how it was written.
struct Slurped {
  bool globalMap = false;
  std::vector<bool> localMaps;
  std::vector<GraphicsControlBlock> controls;
  bool loops = false;
};

int ReadFrom(GifFileType* gif, GifByteType* into, int count) {
  auto* at = static_cast<std::pair<const std::vector<std::uint8_t>*, std::size_t>*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), at->first->size() - at->second);
  std::copy_n(at->first->data() + at->second, n, into);
  at->second += n;
  return static_cast<int>(n);
}

Slurped Slurp(const std::vector<std::uint8_t>& bytes) {
  std::pair<const std::vector<std::uint8_t>*, std::size_t> at{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&at, ReadFrom, &error);
  Slurped out;
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
    ADD_FAILURE() << "giflib cannot read the file";
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
    return out;
  }
  out.globalMap = gif->SColorMap != nullptr;
  for (int i = 0; i < gif->ImageCount; ++i) {
    out.localMaps.push_back(gif->SavedImages[i].ImageDesc.ColorMap != nullptr);
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    out.controls.push_back(control);
    for (int e = 0; e + 1 < gif->SavedImages[i].ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = gif->SavedImages[i].ExtensionBlocks[e];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
        const ExtensionBlock& loop = gif->SavedImages[i].ExtensionBlocks[e + 1];
        out.loops = loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
      }
    }
  }
  DGifCloseFile(gif, nullptr);
  return out;
}

Picture MakePicture(std::int32_t width, std::int32_t height, std::vector<ColorValue> pixels) {
  Picture picture;
  picture.Replace(width, height, std::move(pixels));
  return picture;
}

std::vector<ColorValue> PixelsOf(const GifDocument& document, int frame) {
  const Picture picture = document.sprite.ComposeFrame(frame, document.transparentColor);
  std::vector<ColorValue> pixels(picture.Pixels().begin(), picture.Pixels().end());
  // Transparent as T, whatever colour marks it.
  for (ColorValue& c : pixels)
    if (c == document.transparentColor) c = T;
  return pixels;
}

std::string FailureOf(const std::vector<std::uint8_t>& bytes) {
  try {
    ReadGifFile(bytes);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

// Three frames of their own durations, a layer over a partly transparent
// one, and transparent pixels: back as they were, with one global map, a
// transparent index, "restore to background" between frames and a loop.
TEST(GifFile, WhatItWritesReadsBackTheSame) {
  Sprite sprite(MakePicture(3, 2, {kRed, kGreen, T, kBlue, kRed, kGreen}));
  sprite.InsertFrame(1, 0);
  sprite.InsertFrame(2);
  sprite.SetCel(2, 0, MakePicture(3, 2, {T, T, T, T, T, kBlue}));
  sprite.Frame(1).durationMs = 250;
  sprite.Frame(2).durationMs = 40;
  sprite.InsertLayer(1, {"top", true, false, 255});
  sprite.SetCel(1, 1, MakePicture(3, 2, {T, kBlue, kBlue, T, T, T}));

  const std::vector<std::uint8_t> bytes = WriteGifFile(sprite, T);
  EXPECT_TRUE(LooksLikeGifFile(bytes));
  const Slurped written = Slurp(bytes);
  EXPECT_TRUE(written.globalMap);
  EXPECT_EQ(written.localMaps, std::vector<bool>(3, false));
  EXPECT_TRUE(written.loops);
  for (const GraphicsControlBlock& control : written.controls) {
    EXPECT_EQ(control.DisposalMode, DISPOSE_BACKGROUND);
    EXPECT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
  }

  const GifDocument read = ReadGifFile(bytes);
  EXPECT_EQ(read.transparentColor, T);
  EXPECT_TRUE(read.notes.empty());
  ASSERT_EQ(read.sprite.FrameCount(), 3);
  EXPECT_EQ(read.sprite.LayerCount(), 1);
  EXPECT_EQ(read.sprite.Width(), 3);
  EXPECT_EQ(read.sprite.Height(), 2);
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(read.sprite.Frame(f).durationMs, sprite.Frame(f).durationMs) << f;
    const Picture expected = sprite.ComposeFrame(f, T);
    EXPECT_EQ(PixelsOf(read, f), std::vector<ColorValue>(expected.Pixels().begin(), expected.Pixels().end())) << f;
  }

  // With no transparent pixel: no transparent index, frames kept.
  const Slurped opaque = Slurp(WriteGifFile(Sprite(MakePicture(2, 1, {kRed, kGreen})), T));
  ASSERT_EQ(opaque.controls.size(), 1u);
  EXPECT_EQ(opaque.controls[0].TransparentColor, NO_TRANSPARENT_COLOR);
  EXPECT_EQ(opaque.controls[0].DisposalMode, DISPOSE_DO_NOT);
}

// A duration in hundredths of a second, rounded, at least 2 (browsers show
// 0 and 1 as 100 ms) and at most what the field holds.
TEST(GifFile, DurationsBecomeDelays) {
  const struct {
    std::int32_t durationMs;
    int delay;
  } cases[] = {{1, 2}, {10, 2}, {24, 2}, {25, 3}, {100, 10}, {104, 10}, {105, 11}, {65535 * 10, 65535}, {1000000, 65535}};
  for (const auto& c : cases) {
    Sprite sprite(MakePicture(1, 1, {kRed}));
    sprite.Frame(0).durationMs = c.durationMs;
    const std::vector<std::uint8_t> bytes = WriteGifFile(sprite, T);
    const Slurped written = Slurp(bytes);
    ASSERT_EQ(written.controls.size(), 1u);
    EXPECT_EQ(written.controls[0].DelayTime, c.delay) << c.durationMs;
    EXPECT_EQ(ReadGifFile(bytes).sprite.Frame(0).durationMs, c.delay * 10) << c.durationMs;
  }
}

// Colours stay exact while they fit a map: one global map for up to 256
// (255 beside a transparent pixel), a local map for each frame when the
// frames together have more; a frame of more is reduced to 256 colours
// near its own.
TEST(GifFile, ColoursAreExactWhereTheyFitAndNearOtherwise) {
  const auto gradient = [](int count, int seed, bool withTransparent) {
    std::vector<ColorValue> pixels;
    for (int i = 0; i < count; ++i)
      pixels.push_back(RgbToColor(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(i * 7)));
    if (withTransparent) pixels.push_back(T);
    return pixels;
  };
  const struct {
    const char* what;
    std::vector<ColorValue> first, second;
    bool global;
  } exact[] = {
      {"256 colours, no transparency", gradient(128, 1, false), gradient(128, 2, false), true},
      {"255 colours and transparency", gradient(128, 1, true), gradient(127, 2, false), true},
      {"256 colours and transparency", gradient(128, 1, true), gradient(128, 2, false), false},
      {"two frames of 200", gradient(200, 1, true), gradient(200, 2, true), false},
  };
  for (const auto& c : exact) {
    SCOPED_TRACE(c.what);
    const auto w = static_cast<std::int32_t>(std::max(c.first.size(), c.second.size()));
    std::vector<ColorValue> first = c.first, second = c.second;
    first.resize(static_cast<std::size_t>(w), c.first.back());
    second.resize(static_cast<std::size_t>(w), c.second.back());
    Sprite sprite(MakePicture(w, 1, first));
    sprite.InsertFrame(1);
    sprite.SetCel(1, 0, MakePicture(w, 1, second));
    const std::vector<std::uint8_t> bytes = WriteGifFile(sprite, T);
    const Slurped written = Slurp(bytes);
    EXPECT_EQ(written.globalMap, c.global);
    EXPECT_EQ(written.localMaps, std::vector<bool>(2, !c.global));
    const GifDocument read = ReadGifFile(bytes);
    EXPECT_EQ(PixelsOf(read, 0), first);
    EXPECT_EQ(PixelsOf(read, 1), second);
  }

  // 40 x 25 colours of a smooth ramp (steps of 6 and 10) and a
  // transparent corner: at most 255 colours, each pixel within 16 of its
  // own in every channel, the transparent pixel still transparent.
  std::vector<ColorValue> many;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 40; ++x) many.push_back(RgbToColor(static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 10), 77));
  many[0] = T;
  const GifDocument read = ReadGifFile(WriteGifFile(Sprite(MakePicture(40, 25, many)), T));
  const std::vector<ColorValue> back = PixelsOf(read, 0);
  EXPECT_EQ(back[0], T);
  EXPECT_LE(std::set<ColorValue>(back.begin(), back.end()).size(), 256u);
  int worst = 0;
  for (std::size_t i = 1; i < many.size(); ++i) {
    ASSERT_NE(back[i], T) << i;
    for (int k = 0; k < 3; ++k)
      worst = std::max(worst, std::abs(static_cast<int>((many[i] >> (8 * k)) & 0xFF) - static_cast<int>((back[i] >> (8 * k)) & 0xFF)));
  }
  EXPECT_LE(worst, 16);
}

// A file as other programs write it: a global map, a local one, each
// disposal method, a transparent index, an image reaching past the screen,
// an interlaced one, delays of 0, 1 and more, and none; a repeat count and
// a comment.
TEST(GifFile, ReadsFramesAsBrowsersShowThem) {
  constexpr ColorValue kWhiteC = kWhite;
  GifBuilder file(4, 3, {kBlack, kRed, kGreen, kBlue});
  file.Loop(3);
  file.Comment("made by hand");
  file.Control(DISPOSE_DO_NOT, 0);
  file.Image(0, 0, 4, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
  file.Control(DISPOSE_BACKGROUND, 1);
  file.Image(1, 0, 2, {{2, 2}});
  file.Control(DISPOSE_PREVIOUS, 7);
  file.Image(2, 1, 1, {{3}});
  // Black is transparent here; only the image's first column is on the
  // screen.
  file.Control(DISPOSAL_UNSPECIFIED, 250, 0);
  file.Image(3, 1, 2, {{1, 0}, {0, 1}}, {kBlack, kWhiteC});
  // Stored as rows 0, 2, 1.
  file.Image(0, 0, 1, {{2}, {0}, {3}}, {}, true);
  const GifDocument read = ReadGifFile(file.Finish());

  ASSERT_EQ(read.sprite.FrameCount(), 5);
  const std::vector<std::vector<ColorValue>> frames = {
      {kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed},
      {kRed, kGreen, kGreen, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed},
      {kRed, T, T, kRed, kRed, kRed, kBlue, kRed, kRed, kRed, kRed, kRed},
      {kRed, T, T, kRed, kRed, kRed, kRed, kWhiteC, kRed, kRed, kRed, kRed},
      {kGreen, T, T, kRed, kBlue, kRed, kRed, kWhiteC, kBlack, kRed, kRed, kRed},
  };
  const std::int32_t durations[] = {100, 100, 70, 2500, 100};
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(PixelsOf(read, f), frames[static_cast<std::size_t>(f)]) << f;
    EXPECT_EQ(read.sprite.Frame(f).durationMs, durations[f]) << f;
  }
  EXPECT_EQ(read.notes, std::vector<std::string>{"The file's repeat count is not kept: the animation loops"});
}

// An opaque pixel of the caller's transparent colour stays opaque: the
// transparent pixels take another colour, which the document names, and
// so does a file with no transparent pixel (the sprite composes pixels of
// that colour as transparent). Otherwise the caller's colour is kept.
TEST(GifFile, AnOpaquePixelOfTheTransparentColourStaysOpaque) {
  GifBuilder file(2, 1, {T, kRed});
  file.Control(DISPOSE_DO_NOT, 10, 1);
  file.Image(0, 0, 2, {{0, 1}});
  const GifDocument read = ReadGifFile(file.Finish(), T);
  EXPECT_NE(read.transparentColor, T);
  const Picture frame = read.sprite.ComposeFrame(0, read.transparentColor);
  EXPECT_EQ(frame.GetPixel(0, 0), T);
  EXPECT_EQ(frame.GetPixel(1, 0), read.transparentColor);

  GifBuilder opaque(2, 1, {T, kRed});
  opaque.Image(0, 0, 2, {{0, 1}});
  const std::vector<std::uint8_t> opaqueBytes = opaque.Finish();
  const GifDocument opaqueRead = ReadGifFile(opaqueBytes, T);
  EXPECT_NE(opaqueRead.transparentColor, T);
  EXPECT_EQ(opaqueRead.sprite.ComposeFrame(0, opaqueRead.transparentColor).GetPixel(0, 0), T);
  EXPECT_EQ(ReadGifFile(opaqueBytes, kBlue).transparentColor, kBlue);
}

TEST(GifFile, TellsGifFilesByTheirSignature) {
  const struct {
    std::string bytes;
    bool gif;
  } cases[] = {{"GIF89a....", true}, {"GIF87a", true}, {"GIF88a....", false}, {"GIF89", false}, {"\x89PNG\r\n", false}, {"", false}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(LooksLikeGifFile(bytes), c.gif) << c.bytes;
  }
}

// Damaged and hostile files: one message each, the sizes refused before
// anything is allocated for them; every cut of a good file fails but the
// one that drops only its end mark, and every byte and bit of a good file
// changed gives a message or a sprite, never a crash.
TEST(GifFile, DamagedAndHostileFilesAreRefused) {
  GifBuilder goodFile(4, 3, {kBlack, kRed, kGreen, kBlue});
  goodFile.Control(DISPOSE_BACKGROUND, 5, 0);
  goodFile.Image(1, 1, 3, {{1, 2, 3}, {0, 1, 2}});
  goodFile.Control(DISPOSE_PREVIOUS, 5);
  goodFile.Image(0, 0, 2, {{3, 3}, {2, 2}, {1, 1}}, {kBlack, kRed, kGreen, kWhite}, true);
  const std::vector<std::uint8_t> good = goodFile.Finish();
  ASSERT_EQ(FailureOf(good), "");

  const auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
    std::vector<std::uint8_t> bytes = good;
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  // Five 1 x 1 images on a screen of 8192 x 8192 (256 MB a frame), and
  // one image that claims 65535 x 65535 pixels: refused at once.
  GifBuilder manyFrames(8192, 8192, {kBlack, kRed});
  for (int i = 0; i < 5; ++i) manyFrames.Image(0, 0, 1, {{1}});
  const std::vector<std::uint8_t> huge = [] {
    GifBuilder file(16, 16, {kBlack, kRed});
    file.Image(0, 0, 1, {{1}});
    std::vector<std::uint8_t> bytes = file.Finish();
    const std::size_t image = 13 + 3 * 2;  // past the header, the screen and the map
    bytes[image + 5] = bytes[image + 6] = bytes[image + 7] = bytes[image + 8] = 0xFF;
    return bytes;
  }();
  const struct {
    std::vector<std::uint8_t> bytes;
    std::string message;
  } cases[] = {
      {{}, "The GIF file is damaged: failed to read from given file"},
      {with(0, {'P', 'N', 'G'}), "The GIF file is damaged: data is not in GIF format"},
      {with(6, {0x28, 0x23}), "The animation is 9000 x 3 pixels; the largest is 8192 x 8192"},
      {manyFrames.Finish(), "The animation's frames would take more than 1024 MB"},
      {huge, "The animation's frames would take more than 1024 MB"},
      {std::vector<std::uint8_t>(good.begin(), good.begin() + 13 + 12) , "The GIF file is damaged: failed to read from given file"},
      {with(13 + 12, {'x'}), "The GIF file is damaged: wrong record type detected"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf(c.bytes), c.message);

  // An image's data cut short: giflib's reason.
  for (std::size_t cut = 0; cut + 1 < good.size(); ++cut) {
    const std::string message = FailureOf(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    if (message.empty()) {
      // Only where a whole image ends: its frames so far, said in a note.
      const GifDocument read = ReadGifFile(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
      EXPECT_EQ(read.notes, std::vector<std::string>{"The file ends early; the frames before that are kept"}) << cut;
    } else {
      EXPECT_TRUE(message.starts_with("The GIF file is damaged: ")) << cut << ": " << message;
    }
  }
  const GifDocument noEnd = ReadGifFile(std::vector<std::uint8_t>(good.begin(), good.end() - 1));
  EXPECT_EQ(noEnd.sprite.FrameCount(), 2);

  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<std::uint8_t> bytes = good;
      bytes[at] ^= static_cast<std::uint8_t>(1 << bit);
      FailureOf(bytes);  // a message or a sprite
    }
    for (const std::uint8_t value : {0x00, 0xFF}) FailureOf(with(at, {value}));
  }
}

}  // namespace
}  // namespace tessaline
