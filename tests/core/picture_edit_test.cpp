#include "core/picture_edit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tessaline {
namespace {

// Everything a step may change: the size as reported, the pixels, the brush.
struct State {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<ColorValue> pixels;
  ColorValue brush = 0;

  static State Of(const Picture& p) {
    return {p.GetWidth(), p.GetHeight(), {p.Pixels().begin(), p.Pixels().end()}, p.BrushColor()};
  }
  friend bool operator==(const State&, const State&) = default;
};

Picture Patterned(std::int32_t w, std::int32_t h) {
  Picture p;
  p.SetWidth(w);
  p.SetHeight(h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) p.SetPixel(x, y, static_cast<ColorValue>(x * 7919 + y * 104729) & kRgbMask);
  return p;
}

// Runs `step` on the picture with a recorder attached, then checks that the
// edit takes the picture back to where it started and forward again, twice
// over.
PictureEdit RecordAndCheck(Picture& picture, const std::function<void(Picture&)>& step) {
  const State before = State::Of(picture);
  EditRecorder recorder(picture);
  picture.SetChangeRecorder(&recorder);
  step(picture);
  picture.SetChangeRecorder(nullptr);
  const State after = State::Of(picture);
  const PictureEdit edit = recorder.Finish(picture);
  EXPECT_EQ(edit.IsEmpty(), before == after);
  for (int round = 0; round < 2; ++round) {
    edit.Undo(picture);
    EXPECT_TRUE(State::Of(picture) == before) << "undo, round " << round;
    edit.Redo(picture);
    EXPECT_TRUE(State::Of(picture) == after) << "redo, round " << round;
  }
  return edit;
}

TEST(PictureEdit, UndoAndRedoRestoreEveryKindOfStep) {
  struct Case {
    std::string name;
    std::int32_t w, h;
    std::function<void(Picture&)> step;
  };
  const Case cases[] = {
      {"one pixel", 100, 70, [](Picture& p) { p.SetPixel(65, 3, 0x123456); }},
      {"a stroke over segment ends", 200, 9,
       [](Picture& p) {
         for (int x = 60; x < 140; ++x) p.SetPixel(x, x % 9, 0x00FF00);
       }},
      {"the same pixel twice", 10, 10,
       [](Picture& p) {
         p.SetPixel(1, 1, 0x0000FF);
         p.SetPixel(1, 1, 0x00FF00);
       }},
      {"a fill with a new brush", 130, 40,
       [](Picture& p) {
         p.SetBrushColor(0x0000FF);
         p.FillRect(0, 0, 130, 40);
       }},
      {"crop, then grow past the start", 16, 10,
       [](Picture& p) {
         p.SetWidth(2);
         p.SetWidth(20);
       }},
      {"shrink both sides", 150, 90,
       [](Picture& p) {
         p.SetWidth(70);
         p.SetHeight(3);
       }},
      {"to no pixels", 10, 10, [](Picture& p) { p.SetHeight(0); }},
      {"from no pixels", 10, 0, [](Picture& p) { p.SetHeight(12); }},
      {"grow with another brush, then paint the new area", 5, 5,
       [](Picture& p) {
         p.SetBrushColor(0xAAAAAA);
         p.SetWidth(9);
         p.SetPixel(8, 4, kBlack);
       }},
      {"a whole new picture", 30, 20,
       [](Picture& p) {
         std::vector<ColorValue> pixels(7 * 99);
         for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<ColorValue>(i);
         p.Replace(7, 99, pixels);
       }},
      {"nothing that shows: a pixel its own colour", 10, 10, [](Picture& p) { p.SetPixel(2, 2, p.GetPixel(2, 2)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = Patterned(c.w, c.h);
    RecordAndCheck(picture, c.step);
  }
}

TEST(PictureEdit, RandomStepsRoundTrip) {
  std::mt19937 random(12345);
  auto pick = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    Picture picture = Patterned(pick(140), pick(20));
    RecordAndCheck(picture, [&](Picture& p) {
      for (int i = pick(12); i > 0; --i) {
        switch (pick(5)) {
          case 0:
            p.SetPixel(pick(150), pick(25), static_cast<ColorValue>(random()) & kRgbMask);
            break;
          case 1:
            p.SetBrushColor(static_cast<ColorValue>(random()) & kRgbMask);
            p.FillRect(pick(100), pick(20), pick(150), pick(25));
            break;
          case 2:
            p.SetWidth(pick(150));
            break;
          case 3:
            p.SetHeight(pick(25));
            break;
          default:
            for (int x = pick(10); x < 150; x += 1 + pick(40)) p.SetPixel(x, pick(25), kBlack);
            break;
        }
      }
    });
  }
}

// What a step keeps is what it changed: a pixel of a large picture costs a
// pixel each way, a fill every pixel it covered before, and the one colour
// it left a row at a time.
TEST(PictureEdit, KeepsOnlyWhatChanged) {
  Picture picture = Patterned(4096, 64);
  const PictureEdit pixel = RecordAndCheck(picture, [](Picture& p) { p.SetPixel(4000, 60, 0x0000FF); });
  EXPECT_EQ(pixel.beforeColors.size(), 1u);
  EXPECT_EQ(pixel.afterColors.size(), 1u);
  EXPECT_LT(pixel.ByteSize(), 1024u);

  const PictureEdit fill = RecordAndCheck(picture, [](Picture& p) {
    p.SetBrushColor(0x00FF00);
    p.FillRect(0, 0, 4096, 64);
  });
  EXPECT_EQ(fill.beforeColors.size(), 4096u * 64);
  EXPECT_EQ(fill.afterColors.size(), 64u);
  EXPECT_EQ(fill.beforeRuns.size(), 64u);  // one run a row
  EXPECT_EQ(fill.afterRuns.size(), 64u);

  const PictureEdit crop = RecordAndCheck(picture, [](Picture& p) { p.SetWidth(4000); });
  // The columns dropped, all of the fill's colour: one a row.
  EXPECT_EQ(crop.beforeColors.size(), 64u);
  EXPECT_EQ(crop.beforeRuns.size(), 64u);
  EXPECT_TRUE(crop.afterColors.empty());
}

// Stretches of one colour are kept once, while recording and in the step,
// and still undo and redo exactly: whole rows, stretches just under and at
// the shortest kept once, stretches across the recorder's segments, beside
// other colours, cropped, and grown.
TEST(PictureEdit, StretchesOfOneColourAreKeptOnce) {
  constexpr std::int32_t kMin = PictureEdit::kSameRunMin;
  auto uniform = [](std::int32_t w, std::int32_t h, ColorValue c) {
    Picture p;
    p.SetBrushColor(c);
    p.SetWidth(w);
    p.SetHeight(h);
    return p;
  };
  struct Case {
    std::string name;
    std::function<Picture()> start;
    std::function<void(Picture&)> step;
    std::size_t maxBytes;  // what the step may hold at most
  };
  const Case cases[] = {
      {"a fill of a picture of one colour", [&] { return uniform(1000, 300, kWhite); },
       [](Picture& p) {
         p.SetBrushColor(kBlack);
         p.FillRect(0, 0, 1000, 300);
       },
       300 * 2 * (sizeof(PictureEdit::Run) + 4) + 1024},
      {"a fill beside stripes", [&] {
         Picture p = uniform(300, 40, kWhite);
         for (std::int32_t y = 0; y < 40; ++y)
           for (std::int32_t x = 100; x < 130; x += 2) p.SetPixel(x, y, kBlack);
         return p;
       },
       [](Picture& p) {
         p.SetBrushColor(0x00FF00);
         p.FillRect(0, 0, 101, 40);
         p.FillRect(129, 0, 300, 40);
       },
       ~std::size_t{0}},
      {"stretches just under and at the shortest", [&] { return Patterned(200, 3); },
       [&](Picture& p) {
         for (std::int32_t x = 5; x < 5 + kMin - 1; ++x) p.SetPixel(x, 0, kBlack);
         for (std::int32_t x = 60; x < 60 + kMin; ++x) p.SetPixel(x, 1, kBlack);
         for (std::int32_t x = 100; x < 100 + kMin + 1; ++x) p.SetPixel(x, 2, kBlack);
       },
       ~std::size_t{0}},
      {"one colour across segments, then another", [&] {
         Picture p = uniform(300, 4, 0x0000FF);
         for (std::int32_t x = 130; x < 300; ++x) p.SetPixel(x, 1, 0x00FF00);
         p.SetPixel(64, 2, kBlack);
         return p;
       },
       [](Picture& p) {
         p.SetBrushColor(0xFF0000);
         p.FillRect(10, 0, 290, 4);
       },
       ~std::size_t{0}},
      {"a crop of a picture of one colour", [&] { return uniform(900, 500, 0x123456); },
       [](Picture& p) {
         p.SetWidth(3);
         p.SetHeight(2);
       },
       500 * (sizeof(PictureEdit::Run) + 4) + 1024},
      {"a crop, then growth in another brush", [&] { return uniform(600, 50, 0x123456); },
       [](Picture& p) {
         p.SetHeight(7);
         p.SetBrushColor(0x654321);
         p.SetHeight(80);
         p.SetWidth(700);
       },
       ~std::size_t{0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture = c.start();
    const PictureEdit edit = RecordAndCheck(picture, c.step);
    EXPECT_LE(edit.ByteSize(), c.maxBytes);
  }
}

// A typing run's revert straight to the next size leaves what a full undo
// followed by the two size changes leaves.
TEST(PictureEdit, UndoToSizeMatchesUndoThenResize) {
  std::mt19937 random(777);
  auto pick = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    Picture start = Patterned(pick(140), pick(30));
    if (pick(2) == 0) {
      start.SetBrushColor(0x0000FF);
      start.FillRect(0, 0, pick(140), pick(30));
    }
    Picture picture = start;
    EditRecorder recorder(picture);
    picture.SetChangeRecorder(&recorder);
    for (int i = pick(4); i >= 0; --i) {
      if (pick(3) == 0) picture.SetBrushColor(static_cast<ColorValue>(random()) & kRgbMask);
      if (pick(2) == 0) {
        picture.SetWidth(pick(160));
      } else {
        picture.SetHeight(pick(40));
      }
      if (pick(3) == 0) picture.SetPixel(pick(160), pick(40), kBlack);
    }
    const std::int32_t width = pick(160);
    const std::int32_t height = pick(40);
    Picture expected = picture;
    expected.SetChangeRecorder(nullptr);
    recorder.Finish(picture).Undo(expected);
    expected.SetWidth(width);
    expected.SetHeight(height);

    recorder.Finish(picture).UndoToSize(picture, width, height);
    EXPECT_TRUE(State::Of(picture) == State::Of(expected));
    // The recorder saw it all: the whole run still undoes to the start.
    picture.SetChangeRecorder(nullptr);
    recorder.Finish(picture).Undo(picture);
    EXPECT_TRUE(State::Of(picture) == State::Of(start));
  }
}

// A recorder goes on after Finish: typing "2" then "0" in a size box is one
// step from the first state to the last.
TEST(PictureEdit, RecordingGoesOnAfterFinish) {
  Picture picture = Patterned(16, 10);
  const State start = State::Of(picture);
  EditRecorder recorder(picture);
  picture.SetChangeRecorder(&recorder);
  picture.SetWidth(2);
  const PictureEdit first = recorder.Finish(picture);
  EXPECT_EQ(first.afterWidth, 2);
  picture.SetWidth(20);
  picture.SetChangeRecorder(nullptr);
  const PictureEdit both = recorder.Finish(picture);
  both.Undo(picture);
  EXPECT_TRUE(State::Of(picture) == start);
}

}  // namespace
}  // namespace tessaline
