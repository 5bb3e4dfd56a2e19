// The sprite as the editor edits it, one cel at a time: storing the edited
// picture, the current cel through the timeline's commands, and what the
// view blends the current cel between.

#include "core/sprite_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/core/text_picture.h"

namespace tessaline {
namespace {

using test::PictureFromText;
using test::TextOf;

constexpr ColorValue kClear = 0xFEFFFF;  // 'x' in the text pictures

// Three frames and three layers; frame f, layer l holds a picture that
// tells them apart; frame 2's top layer is empty.
SpriteDocument ThreeByThree() {
  Sprite sprite(2, 1);
  sprite.InsertFrame(1);
  sprite.InsertFrame(2);
  sprite.InsertLayer(1, {"Middle", true, false, 255});
  sprite.InsertLayer(2, {"Top", true, false, 255});
  const char* colours[] = {"rx", "gx", "bx"};
  for (int f = 0; f < 3; ++f)
    for (int l = 0; l < 3; ++l)
      if (f != 2 || l != 2) sprite.SetCel(f, l, PictureFromText({l == 0 ? std::string("#") + "x" : colours[f]}));
  return SpriteDocument(std::move(sprite), kClear);
}

TEST(SpriteDocument, TheEditedPictureGoesBackIntoItsCel) {
  SpriteDocument document = ThreeByThree();
  document.SetCurrent({2, 2});
  // An empty cel gives a picture of nothing, and stays empty while the
  // picture shows nothing.
  Picture picture = document.CurrentPicture();
  EXPECT_EQ(TextOf(picture), (std::vector<std::string>{"xx"}));
  const std::size_t bytes = document.GetSprite().CelBytes();
  document.Store(picture);
  EXPECT_EQ(document.GetSprite().Cel(2, 2), nullptr);
  EXPECT_EQ(document.GetSprite().CelBytes(), bytes);
  picture.SetPixel(1, 0, 0x0000FF);
  document.Store(picture);
  ASSERT_NE(document.GetSprite().Cel(2, 2), nullptr);
  EXPECT_EQ(TextOf(document.FramePicture(2)), (std::vector<std::string>{"br"}));

  // A linked cel's change shows in every frame it is linked into.
  Sprite linked = document.GetSprite();
  linked.LinkCel(0, 1, 1);
  document = SpriteDocument(std::move(linked), kClear);
  document.SetCurrent({1, 1});
  picture = document.CurrentPicture();
  picture.SetPixel(1, 0, 0x00FF00);
  document.Store(picture);
  EXPECT_EQ(TextOf(document.GetSprite().Cel(0, 1)->picture), (std::vector<std::string>{"rg"}));

  // Another size is refused, the cel kept.
  EXPECT_THROW(document.Store(PictureFromText({"rrr"})), Failure);
  EXPECT_EQ(TextOf(document.CurrentPicture()), (std::vector<std::string>{"rg"}));
}

TEST(SpriteDocument, PaintedPixelsLoseTheirPartialAlpha) {
  Sprite sprite(3, 1);
  SpriteCel cel{PictureFromText({"rgb"}), {255, 128, 60}, 255};
  sprite.SetCel(0, 0, cel);
  SpriteDocument document(std::move(sprite), kClear);
  Picture picture = document.CurrentPicture();
  picture.SetPixel(1, 0, 0x0000FF);  // painted red
  picture.SetPixel(2, 0, kClear);    // cleared
  document.Store(picture);
  EXPECT_EQ(document.GetSprite().Cel(0, 0)->alpha, (std::vector<std::uint8_t>{255, 255, 0}));
}

// The commands' effect on the sprite's frames and layers and on the
// current cel, from the middle of the timeline.
TEST(SpriteDocument, TheCurrentCelFollowsTheTimelinesCommands) {
  struct Case {
    const char* name;
    std::function<void(SpriteDocument&)> command;
    int frames;
    int layers;
    CelPlace current;
  };
  const Case cases[] = {
      {"new frame", [](SpriteDocument& d) { d.NewFrame(); }, 4, 3, {2, 1}},
      {"new layer", [](SpriteDocument& d) { d.NewLayer(); }, 3, 4, {1, 2}},
      {"remove frame", [](SpriteDocument& d) { d.RemoveFrame(); }, 2, 3, {1, 1}},
      {"remove layer", [](SpriteDocument& d) { d.RemoveLayer(); }, 3, 2, {1, 1}},
      {"duplicate layer", [](SpriteDocument& d) { d.DuplicateLayer(); }, 3, 4, {1, 2}},
      {"merge down", [](SpriteDocument& d) { d.MergeDown(); }, 3, 2, {1, 0}},
      {"current frame moved last", [](SpriteDocument& d) { d.MoveFrame(1, 2); }, 3, 3, {2, 1}},
      {"first frame moved past it", [](SpriteDocument& d) { d.MoveFrame(0, 2); }, 3, 3, {0, 1}},
      {"last frame moved before it", [](SpriteDocument& d) { d.MoveFrame(2, 0); }, 3, 3, {2, 1}},
      {"a frame moved onto its own place", [](SpriteDocument& d) { d.MoveFrame(0, 0); }, 3, 3, {1, 1}},
      {"current layer moved down", [](SpriteDocument& d) { d.MoveLayer(1, 0); }, 3, 3, {1, 0}},
      {"top layer moved to the bottom", [](SpriteDocument& d) { d.MoveLayer(2, 0); }, 3, 3, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteDocument document = ThreeByThree();
    document.SetCurrent({1, 1});
    c.command(document);
    EXPECT_EQ(document.GetSprite().FrameCount(), c.frames);
    EXPECT_EQ(document.GetSprite().LayerCount(), c.layers);
    EXPECT_EQ(document.Current(), c.current);
  }
  // The new frame is a copy of the current one; the last frame removed
  // leaves the one before it current.
  SpriteDocument document = ThreeByThree();
  document.SetCurrent({1, 1});
  document.NewFrame();
  EXPECT_EQ(TextOf(document.FramePicture(2)), TextOf(document.FramePicture(1)));
  EXPECT_FALSE(document.GetSprite().Linked(1, 2, 1));
  document.SetCurrent({3, 0});
  document.RemoveFrame();
  EXPECT_EQ(document.Current(), (CelPlace{2, 0}));
  // Frames wrap both ways.
  EXPECT_EQ(document.NextFrame(), 0);
  document.SetCurrent({0, 0});
  EXPECT_EQ(document.PreviousFrame(), 2);
}

// Below, the current cel at its opacity, then above: what the view shows is
// the frame's composition, whichever layer is current.
TEST(SpriteDocument, TheSandwichComposesToTheFrame) {
  Sprite sprite(3, 1);
  sprite.InsertLayer(1, {"Half", true, false, 128});
  sprite.InsertLayer(2, {"Top", true, false, 200});
  sprite.SetCel(0, 0, PictureFromText({"#rx"}));
  sprite.SetCel(0, 1, PictureFromText({"gxg"}));
  sprite.SetCel(0, 2, PictureFromText({"xbx"}));
  SpriteDocument document(std::move(sprite), kClear);
  for (int layer = 0; layer < 3; ++layer) {
    SCOPED_TRACE(layer);
    document.SetCurrent({0, layer});
    const LayerSandwich sandwich = document.Sandwich();
    const Picture current = document.CurrentPicture();
    std::vector<std::uint8_t> rgba(12, 0);
    if (!sandwich.below.empty()) rgba = sandwich.below;
    for (std::size_t i = 0; i < 3; ++i) {
      const ColorValue c = current.Pixels()[i];
      if (c == kClear) continue;
      const std::uint8_t pixel[4] = {RedOf(c), GreenOf(c), BlueOf(c), 255};
      BlendNormal(&rgba[4 * i], pixel, sandwich.opacity);
    }
    if (!sandwich.above.empty())
      for (std::size_t i = 0; i < 3; ++i) BlendNormal(&rgba[4 * i], &sandwich.above[4 * i], 255);
    EXPECT_EQ(rgba, document.GetSprite().ComposeRgba(0, kClear));
  }
  // Nothing below the bottom layer, nothing above the top one.
  document.SetCurrent({0, 0});
  EXPECT_TRUE(document.Sandwich().below.empty());
  document.SetCurrent({0, 2});
  EXPECT_TRUE(document.Sandwich().above.empty());
  // A hidden current layer shows nothing, and refuses paint; so does a
  // locked one.
  document.SetLayerVisible(2, false);
  EXPECT_EQ(document.Sandwich().opacity, 0);
  EXPECT_EQ(document.PaintRefusal(), "The layer is hidden");
  document.SetLayerVisible(2, true);
  document.SetLayerLocked(2, true);
  EXPECT_EQ(document.PaintRefusal(), "The layer is locked");
  document.SetLayerLocked(2, false);
  EXPECT_EQ(document.PaintRefusal(), std::nullopt);
}

// Frames to a sheet and back: the frames laid out as tiles, and the tiles
// of a sheet made frames again, an empty tile an empty cel.
TEST(SpriteDocument, FramesToASheetAndBack) {
  const SpriteDocument document = ThreeByThree();
  const Picture sheet = FramesSheet(document, 2);
  EXPECT_EQ(TextOf(sheet), (std::vector<std::string>{"rxgx", "bxxx"}));
  EXPECT_EQ(TextOf(FramesSheet(document, 5)), (std::vector<std::string>{"rxgxbx"}));  // no more columns than frames

  TileLayout layout;
  layout.width = 2;
  layout.height = 1;
  const SpriteDocument frames = SheetFrames(sheet, layout, kClear, 80);
  ASSERT_EQ(frames.GetSprite().FrameCount(), 4);
  EXPECT_EQ(frames.GetSprite().LayerCount(), 1);
  for (int f = 0; f < 3; ++f) EXPECT_EQ(TextOf(frames.FramePicture(f)), TextOf(document.FramePicture(f))) << f;
  EXPECT_EQ(frames.GetSprite().Cel(3, 0), nullptr);
  EXPECT_EQ(frames.GetSprite().Frame(2).durationMs, 80);

  layout.width = 5;
  EXPECT_THROW(SheetFrames(sheet, layout, kClear), Failure);  // no whole tile
  Picture large;
  large.SetSize(300, 300);
  layout.width = layout.height = 1;
  EXPECT_THROW(SheetFrames(large, layout, kClear), Failure);  // 90000 tiles
}

}  // namespace
}  // namespace tessaline
