// The layered sprite file: what Tessaline writes reads back as the same
// sprite; files made byte by byte here, as other programs write them
// (indexed, grayscale, raw and offset cels, groups, the old chunk count),
// read as the format means them; damaged and hostile files give one
// message and nothing else.

#include "statements/ase_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/sprite.h"

namespace tessaline {
namespace {

constexpr ColorValue kRed = RgbToColor(255, 0, 0);
constexpr ColorValue kGreen = RgbToColor(0, 255, 0);
constexpr ColorValue kBlue = RgbToColor(0, 0, 255);

// A file built a field at a time, as the format lays it out.
class FileBuilder {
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
  void Text(const std::string& s) {
    U16(static_cast<std::uint16_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void Bytes(const std::vector<std::uint8_t>& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  void SetU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }

  void Header(std::uint16_t frames, std::uint16_t w, std::uint16_t h, std::uint16_t depth, std::uint8_t transparentIndex = 0) {
    U32(0);
    U16(0xA5E0);
    U16(frames);
    U16(w);
    U16(h);
    U16(depth);
    U32(1);
    U16(100);
    Zeros(8);
    U8(transparentIndex);
    Zeros(3);
    U16(0);
    Zeros(94);
  }
  // A frame whose chunks `body` writes; `oldCountOnly`: the count in the old
  // field alone, as files before the new field have it.
  void Frame(std::uint16_t duration, int chunks, const std::function<void()>& body, bool oldCountOnly = false) {
    const std::size_t start = bytes.size();
    U32(0);
    U16(0xF1FA);
    U16(static_cast<std::uint16_t>(chunks));
    U16(duration);
    Zeros(2);
    U32(oldCountOnly ? 0 : static_cast<std::uint32_t>(chunks));
    body();
    SetU32(start, static_cast<std::uint32_t>(bytes.size() - start));
  }
  void Chunk(std::uint16_t type, const std::function<void()>& body) {
    const std::size_t start = bytes.size();
    U32(0);
    U16(type);
    body();
    SetU32(start, static_cast<std::uint32_t>(bytes.size() - start));
  }
  void Layer(const std::string& name, std::uint16_t flags = 3, std::uint16_t type = 0, std::uint16_t level = 0,
             std::uint8_t opacity = 255, std::uint16_t blend = 0) {
    Chunk(0x2004, [&] {
      U16(flags);
      U16(type);
      U16(level);
      U16(0);
      U16(0);
      U16(blend);
      U8(opacity);
      Zeros(3);
      Text(name);
    });
  }
  void Cel(std::uint16_t layer, std::int16_t x, std::int16_t y, std::uint16_t w, std::uint16_t h,
           const std::vector<std::uint8_t>& pixels, bool compressed, std::uint8_t opacity = 255) {
    Chunk(0x2005, [&] {
      U16(layer);
      U16(static_cast<std::uint16_t>(x));
      U16(static_cast<std::uint16_t>(y));
      U8(opacity);
      U16(compressed ? 2 : 0);
      Zeros(7);
      U16(w);
      U16(h);
      if (!compressed) {
        Bytes(pixels);
        return;
      }
      uLongf size = compressBound(static_cast<uLong>(pixels.size()));
      std::vector<std::uint8_t> packed(size);
      compress2(packed.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()), 9);
      packed.resize(size);
      Bytes(packed);
    });
  }
  void Palette(const std::vector<std::array<std::uint8_t, 4>>& colors) {
    Chunk(0x2019, [&] {
      U32(static_cast<std::uint32_t>(colors.size()));
      U32(0);
      U32(static_cast<std::uint32_t>(colors.size() - 1));
      Zeros(8);
      for (const auto& c : colors) {
        U16(0);
        for (std::uint8_t v : c) U8(v);
      }
    });
  }
  void Finish() { SetU32(0, static_cast<std::uint32_t>(bytes.size())); }
};

std::vector<std::uint8_t> Rgba(std::initializer_list<std::uint32_t> pixels) {
  std::vector<std::uint8_t> out;
  for (const std::uint32_t p : pixels) {
    out.push_back(static_cast<std::uint8_t>(p >> 24));
    out.push_back(static_cast<std::uint8_t>(p >> 16));
    out.push_back(static_cast<std::uint8_t>(p >> 8));
    out.push_back(static_cast<std::uint8_t>(p));
  }
  return out;
}

std::string FailureOf(const std::vector<std::uint8_t>& bytes) {
  try {
    ReadAseFile(bytes);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "";
}

// Three frames of their own durations, two layers (one half opaque, one
// hidden at first), a cel linked into a later frame, cels partly
// transparent and cut to their pixels when written, and tags: all read
// back as they were.
TEST(AseFile, WhatItWritesReadsBackTheSame) {
  Picture base;
  base.Replace(3, 2, {kRed, kGreen, TransparentMarker, kBlue, kRed, kGreen});
  Sprite sprite(base);
  sprite.InsertFrame(1, 0);
  sprite.InsertFrame(2);
  sprite.LinkCel(0, 2, 0);
  sprite.Frame(1).durationMs = 250;
  sprite.InsertLayer(1, {"shade", false, true, 128});
  Picture top;
  top.Replace(3, 2, {TransparentMarker, kBlue, TransparentMarker, TransparentMarker, TransparentMarker, kRed});
  SpriteCel withAlpha{top, std::vector<std::uint8_t>{0, 200, 0, 0, 0, 90}, 180};
  sprite.SetCel(1, 1, withAlpha);
  const std::vector<AseTag> tags = {{0, 1, 2, 3, {10, 20, 30}, "walk"}};

  const AseDocument read = ReadAseFile(WriteAseFile(sprite, tags, TransparentMarker));
  const Sprite& back = read.sprite;
  EXPECT_EQ(read.transparentColor, TransparentMarker);
  EXPECT_TRUE(read.notes.empty());
  EXPECT_EQ(read.tags, tags);
  ASSERT_EQ(back.FrameCount(), 3);
  ASSERT_EQ(back.LayerCount(), 2);
  EXPECT_EQ(back.Frame(0).durationMs, 100);
  EXPECT_EQ(back.Frame(1).durationMs, 250);
  EXPECT_EQ(back.Layer(1), (SpriteLayer{"shade", false, true, 128}));
  EXPECT_EQ(back.Layer(0).name, "Layer 1");
  EXPECT_TRUE(back.Linked(0, 2, 0));
  EXPECT_FALSE(back.Linked(0, 1, 0));
  EXPECT_EQ(back.Cel(2, 1), nullptr);
  EXPECT_EQ(back.Cel(1, 1)->opacity, 180);
  Sprite shown = back;
  shown.Layer(1).visible = true;
  sprite.Layer(1).visible = true;
  for (int f = 0; f < 3; ++f) {
    EXPECT_EQ(shown.ComposeRgba(f, TransparentMarker), sprite.ComposeRgba(f, TransparentMarker)) << f;
  }
}

// The cel chunks of a file: {frame, layer, cel type, the frame a link
// names (-1 for none)} each.
std::vector<std::array<int, 4>> CelChunks(const std::vector<std::uint8_t>& file) {
  const auto u16 = [&](std::size_t at) { return file.at(at) | file.at(at + 1) << 8; };
  const auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at) | u16(at + 2) << 16); };
  std::vector<std::array<int, 4>> cels;
  std::size_t frameAt = 128;
  for (int frame = 0; frame < u16(6); ++frame) {
    std::size_t at = frameAt + 16;
    for (std::size_t n = 0; n < u32(frameAt + 12); ++n) {
      if (u16(at + 4) == 0x2005) {
        const int type = u16(at + 6 + 7);
        cels.push_back({frame, u16(at + 6), type, type == 1 ? u16(at + 6 + 16) : -1});
      }
      at += u32(at);
    }
    frameAt += u32(frameAt);
  }
  return cels;
}

// A cel that shows nothing is no cel in the file, in the frame it is in
// and in every frame it is linked into: a link would name a frame that
// has no cel of the layer, which the format does not mean.
TEST(AseFile, ACelThatShowsNothingIsWrittenAsNoneWhereverItIsLinked) {
  Picture clear;
  clear.Replace(2, 2, {TransparentMarker, TransparentMarker, TransparentMarker, TransparentMarker});
  Picture dot;
  dot.Replace(2, 2, {TransparentMarker, kRed, TransparentMarker, TransparentMarker});
  Sprite sprite(clear);
  sprite.InsertFrame(1);
  sprite.InsertFrame(2);
  sprite.LinkCel(0, 1, 0);
  sprite.SetCel(2, 0, dot);
  sprite.InsertLayer(1, {"dot", true, false, 255});
  sprite.SetCel(0, 1, dot);
  sprite.LinkCel(0, 2, 1);

  const std::vector<std::uint8_t> file = WriteAseFile(sprite, {}, TransparentMarker);
  EXPECT_EQ(CelChunks(file), (std::vector<std::array<int, 4>>{{0, 1, 2, -1}, {2, 0, 2, -1}, {2, 1, 1, 0}}));
  const Sprite back = ReadAseFile(file).sprite;
  EXPECT_EQ(back.Cel(0, 0), nullptr);
  EXPECT_EQ(back.Cel(1, 0), nullptr);
  EXPECT_TRUE(back.Linked(0, 2, 1));
}

// An indexed sprite: colours through the palette, the transparent index
// transparent in a layer but not in the background; a grayscale one; a raw
// cel offset partly outside the canvas; a layer in a hidden group hidden;
// the chunk count in the old field alone; a blend mode said in the notes.
TEST(AseFile, ReadsWhatOtherProgramsWrite) {
  FileBuilder indexed;
  indexed.Header(1, 3, 1, 8, 1);
  indexed.Frame(40, 5, [&] {
    indexed.Palette({{{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}}});
    indexed.Layer("bg", 3 | 8);
    indexed.Layer("fg");
    indexed.Cel(0, 0, 0, 3, 1, {1, 1, 2}, true);
    indexed.Cel(1, 0, 0, 3, 1, {1, 0, 1}, true);
  });
  indexed.Finish();
  AseDocument read = ReadAseFile(indexed.bytes);
  EXPECT_EQ(read.sprite.Frame(0).durationMs, 40);
  Picture frame = read.sprite.ComposeFrame(0, read.transparentColor);
  // Index 1 is opaque red in the background, and lets it show through in
  // the layer above.
  EXPECT_EQ(frame.GetPixel(0, 0), kRed);
  EXPECT_EQ(frame.GetPixel(1, 0), kBlack);
  EXPECT_EQ(frame.GetPixel(2, 0), kGreen);

  FileBuilder layered;
  layered.Header(1, 4, 2, 16);
  layered.Frame(0, 5, [&] {
    layered.Layer("low");
    layered.Layer("group", 2, 1, 0);       // hidden group
    layered.Layer("inside", 3, 0, 1);      // shown itself, hidden by its group
    layered.Layer("top", 3, 0, 0, 255, 1);  // multiply: shown as normal
    // Grayscale value and alpha; 3 x 2 at (2, 1): only (2, 1) and (3, 1)
    // fall on the canvas. Raw, not compressed.
    layered.Cel(0, 2, 1, 3, 2, {10, 255, 20, 255, 30, 255, 40, 255, 50, 255, 60, 255}, false);
  }, true);
  layered.Finish();
  read = ReadAseFile(layered.bytes);
  ASSERT_EQ(read.sprite.LayerCount(), 3);
  EXPECT_EQ(read.sprite.Layer(1).name, "inside");
  EXPECT_FALSE(read.sprite.Layer(1).visible);
  EXPECT_TRUE(read.sprite.Layer(2).visible);
  EXPECT_EQ(read.notes, std::vector<std::string>{"Blend modes other than normal are shown as normal"});
  frame = read.sprite.ComposeFrame(0, read.transparentColor);
  EXPECT_EQ(frame.GetPixel(2, 1), RgbToColor(10, 10, 10));
  EXPECT_EQ(frame.GetPixel(3, 1), RgbToColor(20, 20, 20));
  EXPECT_EQ(frame.GetPixel(1, 1), read.transparentColor);
  EXPECT_EQ(frame.GetPixel(2, 0), read.transparentColor);
}

// An opaque pixel of the caller's transparent colour stays opaque: the
// transparent pixels take another colour, which the document names.
TEST(AseFile, AnOpaquePixelOfTheTransparentColourStaysOpaque) {
  FileBuilder file;
  file.Header(1, 2, 1, 32);
  file.Frame(0, 2, [&] {
    file.Layer("one");
    file.Cel(0, 0, 0, 2, 1, Rgba({0xFEFFFFFF, 0x00000000}), true);
  });
  file.Finish();
  const AseDocument read = ReadAseFile(file.bytes, TransparentMarker);
  EXPECT_NE(read.transparentColor, TransparentMarker);
  const Picture frame = read.sprite.ComposeFrame(0, read.transparentColor);
  EXPECT_EQ(frame.GetPixel(0, 0), TransparentMarker);
  EXPECT_EQ(frame.GetPixel(1, 0), read.transparentColor);
}

// Damaged and hostile files: one message each, and every cut of a good
// file and every byte of its header changed gives a message or a sprite,
// never a crash.
TEST(AseFile, DamagedAndHostileFilesAreRefused) {
  FileBuilder good;
  good.Header(2, 4, 4, 32);
  good.Frame(0, 2, [&] {
    good.Layer("one");
    good.Cel(0, 1, 1, 2, 2, Rgba({0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0x000000FF}), true);
  });
  good.Frame(0, 1, [&] { good.Chunk(0x2005, [&] {
    good.U16(0); good.U16(0); good.U16(0); good.U8(255); good.U16(1); good.Zeros(7); good.U16(0);
  }); });
  good.Finish();
  ASSERT_EQ(FailureOf(good.bytes), "");
  EXPECT_TRUE(ReadAseFile(good.bytes).sprite.Linked(0, 1, 0));

  const auto with = [&](std::size_t at, std::vector<std::uint8_t> patch) {
    std::vector<std::uint8_t> bytes = good.bytes;
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
  };
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string message;
  };
  const Case cases[] = {
      {{}, "The sprite file is damaged: it is shorter than its header"},
      {with(4, {0x00, 0x00}), "The sprite file is damaged: it is no layered sprite file"},
      {with(8, {0x01, 0x24}), "The sprite is 9217 x 4 pixels; the largest is 8192 x 8192"},
      {with(12, {24, 0}), "The sprite file is damaged: its colour depth 24 is none"},
      {with(6, {0xFF, 0xFF}), "The sprite file is damaged: its frames end early"},
      {with(6, {0, 0}), "The sprite file is damaged: it has no frame"},
      {with(128, {0xFF, 0xFF, 0, 0}), "The sprite file is damaged: frame 0 ends early"},
      {with(132, {0, 0}), "The sprite file is damaged: frame 0 has no frame header"},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.bytes), c.message);

  // A cel that claims 65535 x 65535 pixels from a few bytes is refused
  // before they are inflated.
  FileBuilder bomb;
  bomb.Header(1, 8, 8, 32);
  bomb.Frame(0, 2, [&] {
    bomb.Layer("one");
    bomb.Chunk(0x2005, [&] {
      bomb.U16(0); bomb.U16(0); bomb.U16(0); bomb.U8(255); bomb.U16(2); bomb.Zeros(7);
      bomb.U16(0xFFFF); bomb.U16(0xFFFF); bomb.Zeros(16);
    });
  });
  bomb.Finish();
  EXPECT_EQ(FailureOf(bomb.bytes), "The sprite's cels would take more than 1024 MB");

  for (std::size_t cut = 0; cut < good.bytes.size(); ++cut) {
    const std::vector<std::uint8_t> part(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::string message = FailureOf(part);
    EXPECT_FALSE(message.empty() && cut < 128) << cut;
  }
  for (std::size_t at = 0; at < good.bytes.size(); ++at) {
    for (const std::uint8_t value : {0x00, 0x7F, 0xFF}) {
      std::vector<std::uint8_t> bytes = good.bytes;
      bytes[at] = value;
      FailureOf(bytes);  // a message or a sprite
    }
  }
}

}  // namespace
}  // namespace tessaline
