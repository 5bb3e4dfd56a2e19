// The sprite of frames and layers: composition (the transparent colour,
// opacity, hidden layers), linked cels, and the timeline's commands.

#include "core/sprite.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/transforms.h"
#include "tests/core/text_picture.h"

namespace tessaline {
namespace {

using test::PictureFromText;
using test::TextOf;

// The tests' transparent colour: 'x' in the text pictures.
constexpr ColorValue kClear = 0xFEFFFF;

std::vector<std::string> Frame(const Sprite& sprite, int frame) { return TextOf(sprite.ComposeFrame(frame, kClear)); }

// With one frame and one layer a frame's picture is the cel's picture,
// transparent pixels and all; an empty cel composes to the transparent
// colour.
TEST(Sprite, OneLayerComposesToItsPicture) {
  const Picture picture = PictureFromText({"r.x", "#gb"});
  const Sprite sprite(picture);
  EXPECT_EQ(sprite.Width(), 3);
  EXPECT_EQ(sprite.Height(), 2);
  EXPECT_EQ(Frame(sprite, 0), TextOf(picture));
  const Sprite empty(2, 1);
  EXPECT_EQ(Frame(empty, 0), (std::vector<std::string>{"xx"}));
  EXPECT_EQ(empty.CelBytes(), 0u);
}

// Bottom to top: the transparent colour lets the layer below show through,
// a hidden layer takes no part, and a layer alone composes even when
// hidden.
TEST(Sprite, LayersComposeBottomToTop) {
  Sprite sprite(PictureFromText({"rrrx", "rrrx"}));
  sprite.InsertLayer(1, {});
  sprite.SetCel(0, 1, PictureFromText({"gxgx", "xxxx"}));
  sprite.InsertLayer(2, {});
  sprite.SetCel(0, 2, PictureFromText({"xxbx", "#xxx"}));
  EXPECT_EQ(Frame(sprite, 0), (std::vector<std::string>{"grbx", "#rrx"}));
  sprite.Layer(2).visible = false;
  EXPECT_EQ(Frame(sprite, 0), (std::vector<std::string>{"grgx", "rrrx"}));
  EXPECT_EQ(TextOf(sprite.ComposeLayer(0, 2, kClear)), (std::vector<std::string>{"xxbx", "#xxx"}));
}

// Opacity blends as the shared format's normal blending does, in 8-bit
// steps: over an opaque pixel the colour mixes, over nothing the pixel's
// alpha is the opacity, and alpha below 128 is transparent in the picture.
// A layer's and a cel's opacity multiply.
TEST(Sprite, OpacityBlendsAsTheFormatDoes) {
  Picture below;
  below.Replace(2, 1, {RgbToColor(200, 100, 0), kClear});
  Sprite sprite(below);
  Picture above;
  above.Replace(2, 1, {RgbToColor(0, 0, 255), RgbToColor(10, 20, 30)});
  sprite.InsertLayer(1, {"top", true, false, 128});
  sprite.SetCel(0, 1, above);
  std::vector<std::uint8_t> rgba = sprite.ComposeRgba(0, kClear);
  EXPECT_EQ(rgba, (std::vector<std::uint8_t>{100, 50, 128, 255, 10, 20, 30, 128}));
  EXPECT_EQ(sprite.ComposeFrame(0, kClear).GetPixel(1, 0), RgbToColor(10, 20, 30));

  struct Case {
    std::uint8_t layer;
    std::uint8_t cel;
    std::uint8_t alpha;  // of the pixel over nothing
  };
  for (const Case& c : {Case{255, 255, 255}, Case{127, 255, 127}, Case{255, 128, 128}, Case{128, 128, 64},
                        Case{0, 255, 0}}) {
    sprite.Layer(1).opacity = c.layer;
    sprite.MutableCel(0, 1)->opacity = c.cel;
    rgba = sprite.ComposeRgba(0, kClear);
    EXPECT_EQ(rgba[7], c.alpha) << int(c.layer) << " " << int(c.cel);
    EXPECT_EQ(sprite.ComposeFrame(0, kClear).GetPixel(1, 0), c.alpha < 128 ? kClear : RgbToColor(10, 20, 30));
  }
}

TEST(Sprite, NormalBlendingTable) {
  struct Case {
    std::uint8_t backdrop[4];
    std::uint8_t src[4];
    std::uint8_t opacity;
    std::uint8_t result[4];
  };
  const Case cases[] = {
      {{1, 2, 3, 0}, {9, 8, 7, 200}, 255, {9, 8, 7, 200}},          // over nothing: the source
      {{1, 2, 3, 0}, {9, 8, 7, 255}, 100, {9, 8, 7, 100}},          // its alpha times the opacity
      {{1, 2, 3, 0}, {9, 8, 7, 255}, 0, {0, 0, 0, 0}},              // no alpha: no colour either
      {{1, 2, 3, 40}, {9, 8, 7, 0}, 255, {1, 2, 3, 40}},            // nothing over: the backdrop
      {{200, 100, 0, 255}, {0, 0, 255, 255}, 255, {0, 0, 255, 255}},  // opaque over: the source
      {{200, 100, 0, 255}, {0, 0, 255, 255}, 128, {100, 50, 128, 255}},
      {{0, 0, 0, 128}, {255, 255, 255, 128}, 255, {170, 170, 170, 192}},
  };
  for (const Case& c : cases) {
    std::uint8_t out[4] = {c.backdrop[0], c.backdrop[1], c.backdrop[2], c.backdrop[3]};
    BlendNormal(out, c.src, c.opacity);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(c.result, c.result + 4));
  }
  EXPECT_EQ(MulUn8(255, 255), 255);
  EXPECT_EQ(MulUn8(255, 128), 128);
  EXPECT_EQ(MulUn8(128, 128), 64);
  EXPECT_EQ(MulUn8(0, 255), 0);
}

// A linked cel is one picture in several frames: a change shows in all of
// them. A copy of the sprite keeps its links but shares nothing that a
// change could reach with the original.
TEST(Sprite, LinkedCelsStayLinkedAndCopiesStandAlone) {
  Sprite sprite(PictureFromText({"rr"}));
  sprite.InsertFrame(1);
  sprite.InsertFrame(2, 0);
  sprite.LinkCel(0, 1, 0);
  EXPECT_TRUE(sprite.Linked(0, 1, 0));
  EXPECT_FALSE(sprite.Linked(0, 2, 0));  // a copy, not a link
  const Sprite copy = sprite;
  sprite.MutableCel(1, 0)->picture.SetPixel(0, 0, kBlack);
  EXPECT_EQ(Frame(sprite, 0), (std::vector<std::string>{"#r"}));
  EXPECT_EQ(Frame(sprite, 2), (std::vector<std::string>{"rr"}));
  EXPECT_EQ(Frame(copy, 0), (std::vector<std::string>{"rr"}));
  EXPECT_TRUE(copy.Linked(0, 1, 0));
  // Linked cels count once.
  EXPECT_EQ(sprite.CelBytes(), 2 * 2 * sizeof(ColorValue));
}

// Frames: a new frame copies another's cels and duration, or is empty;
// frames move with their cels; the last frame stays.
TEST(Sprite, FrameCommands) {
  Sprite sprite(PictureFromText({"r"}));
  sprite.Frame(0).durationMs = 250;
  sprite.InsertFrame(1, 0);
  sprite.InsertFrame(0);
  EXPECT_EQ(sprite.FrameCount(), 3);
  EXPECT_EQ(sprite.Frame(0).durationMs, SpriteFrame::kDefaultDurationMs);
  EXPECT_EQ(sprite.Frame(2).durationMs, 250);
  EXPECT_EQ(sprite.Cel(0, 0), nullptr);
  sprite.MutableCel(2, 0)->picture.SetPixel(0, 0, kBlack);
  EXPECT_EQ(Frame(sprite, 1), (std::vector<std::string>{"r"}));
  sprite.MoveFrame(2, 0);
  EXPECT_EQ(Frame(sprite, 0), (std::vector<std::string>{"#"}));
  EXPECT_EQ(Frame(sprite, 1), (std::vector<std::string>{"x"}));
  sprite.RemoveFrame(1);
  sprite.RemoveFrame(1);
  EXPECT_THROW(sprite.RemoveFrame(0), Failure);
  EXPECT_THROW(sprite.InsertFrame(3), std::out_of_range);
  EXPECT_THROW(sprite.Cel(1, 0), std::out_of_range);
  EXPECT_THROW(sprite.SetCel(0, 0, PictureFromText({"rr"})), Failure);
}

// Layers: names of their own, duplicates above the original with its
// links, moves with their cels, and merge down giving what the two showed.
TEST(Sprite, LayerCommands) {
  Sprite sprite(PictureFromText({"rrx"}));
  sprite.InsertFrame(1, 0);
  sprite.InsertLayer(1, {});
  EXPECT_EQ(sprite.Layer(1).name, "Layer 2");
  sprite.SetCel(0, 1, PictureFromText({"gxx"}));
  sprite.LinkCel(0, 1, 1);
  sprite.DuplicateLayer(1);
  EXPECT_EQ(sprite.Layer(2).name, "Layer 2 copy");
  EXPECT_TRUE(sprite.Linked(0, 1, 2));
  EXPECT_NE(sprite.Cel(0, 2), sprite.Cel(0, 1));
  sprite.MoveLayer(2, 0);
  EXPECT_EQ(sprite.Layer(0).name, "Layer 2 copy");
  EXPECT_EQ(Frame(sprite, 0), (std::vector<std::string>{"grx"}));
  sprite.RemoveLayer(0);
  EXPECT_EQ(sprite.LayerCount(), 2);

  // Merged, the frames look as before; the upper layer's opacity is in
  // the pixels now, and cels linked on both layers stay linked.
  sprite.Layer(1).opacity = 200;
  const std::vector<std::uint8_t> before0 = sprite.ComposeRgba(0, kClear);
  const std::vector<std::uint8_t> before1 = sprite.ComposeRgba(1, kClear);
  sprite.MergeDown(1, kClear);
  EXPECT_EQ(sprite.LayerCount(), 1);
  EXPECT_EQ(sprite.ComposeRgba(0, kClear), before0);
  EXPECT_EQ(sprite.ComposeRgba(1, kClear), before1);
  EXPECT_THROW(sprite.MergeDown(0, kClear), Failure);
  EXPECT_THROW(sprite.RemoveLayer(0), Failure);
}

// Sprites of many frames and layers cost nothing for their empty cels, and
// painting into one makes that cel alone.
TEST(Sprite, EmptyCelsCostNothing) {
  Sprite sprite(512, 512);
  for (int f = 1; f < 64; ++f) sprite.InsertFrame(f);
  for (int l = 1; l < 8; ++l) sprite.InsertLayer(l, {});
  EXPECT_EQ(sprite.CelBytes(), 0u);
  SpriteCel& cel = sprite.CelForPainting(5, 3, kClear);
  EXPECT_EQ(cel.picture.GetPixel(511, 511), kClear);
  EXPECT_EQ(sprite.CelBytes(), std::size_t{512} * 512 * sizeof(ColorValue));
}

// A change of every cel's picture (here a quarter turn of a sprite that is
// not square) reaches each cel once, linked ones too, and the sprite takes
// the new size, also when every cel is empty.
TEST(Sprite, EveryCelChangesOnce) {
  Sprite sprite(PictureFromText({"r#", "gb", "xx"}));
  sprite.InsertFrame(1);
  sprite.LinkCel(0, 1, 0);
  sprite.InsertFrame(2, 0);
  int calls = 0;
  sprite.ForEachCelPicture([&](Picture& p) {
    ++calls;
    RotateQuarter(p, true);
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(sprite.Width(), 3);
  EXPECT_EQ(sprite.Height(), 2);
  EXPECT_EQ(Frame(sprite, 1), Frame(sprite, 2));
  Sprite empty(4, 1);
  empty.ForEachCelPicture([](Picture& p) { RotateQuarter(p, true); });
  EXPECT_EQ(empty.Width(), 1);
  EXPECT_EQ(empty.Height(), 4);
}

}  // namespace
}  // namespace tessaline
