#include "core/picture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/failure.h"
#include "core/system_colors.h"

namespace tessaline {
namespace {

// A Picture with a recording listener.
struct Watched {
  Picture picture;
  std::vector<PictureChange> changes;
  Watched() {
    picture.SetChangeListener([this](const PictureChange& c) { changes.push_back(c); });
  }
};

Picture Sized(int w, int h) {
  Picture p;
  p.SetWidth(w);
  p.SetHeight(h);
  return p;
}

TEST(Picture, StartsEmptyAndGetsAWhiteGridOnceBothSidesArePositive) {
  Picture p;
  EXPECT_EQ(p.GetWidth(), 0);
  EXPECT_EQ(p.GetHeight(), 0);
  EXPECT_EQ(p.BrushColor(), kWhite);

  p.SetWidth(10);
  EXPECT_EQ(p.GetWidth(), 10);
  EXPECT_EQ(p.GetHeight(), 0);
  EXPECT_TRUE(p.IsEmpty());

  p.SetHeight(10);
  ASSERT_FALSE(p.IsEmpty());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(p.GetPixel(x, y), kWhite);
}

TEST(Picture, GrowingKeepsTopLeftAndPaintsNewAreaInTheBrush) {
  Picture p = Sized(10, 10);
  p.SetPixel(9, 9, 0x123456);
  p.SetBrushColor(0x0000FF);
  p.SetWidth(12);
  EXPECT_EQ(p.GetPixel(9, 9), 0x123456u);
  EXPECT_EQ(p.GetPixel(0, 0), kWhite);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(p.GetPixel(10, y), 0x0000FFu);
    EXPECT_EQ(p.GetPixel(11, y), 0x0000FFu);
  }
}

TEST(Picture, ShrinkingLosesPixelsForGood) {
  Picture p = Sized(10, 10);
  p.SetPixel(7, 3, 0x00FF00);
  p.SetBrushColor(0x0000FF);
  p.SetWidth(5);
  p.SetWidth(10);
  EXPECT_EQ(p.GetPixel(7, 3), 0x0000FFu);

  p.SetWidth(0);
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.GetHeight(), 10);
  p.SetWidth(10);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(p.GetPixel(x, 0), 0x0000FFu);
}

// Size changes move the rows within the grid's own memory when they can:
// a run of them in every direction, against a model that rebuilds the grid
// each time. SetSize leaves what SetWidth then SetHeight leave.
TEST(Picture, SizeChangesInPlaceKeepTheTopLeftAndPaintTheRest) {
  std::mt19937 random(4242);
  auto pick = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
  for (int trial = 0; trial < 100; ++trial) {
    SCOPED_TRACE(trial);
    Picture p;
    std::int32_t mw = 0, mh = 0;
    std::vector<ColorValue> model;
    auto resize = [&](std::int32_t w, std::int32_t h, ColorValue brush) {
      std::vector<ColorValue> grid(static_cast<std::size_t>(w * h), brush);
      for (std::int32_t y = 0; y < std::min(h, mh); ++y)
        for (std::int32_t x = 0; x < std::min(w, mw); ++x) grid[y * w + x] = model[y * mw + x];
      model = grid;
      mw = w;
      mh = h;
    };
    for (int i = 0; i < 30; ++i) {
      const ColorValue brush = static_cast<ColorValue>(random()) & kRgbMask;
      p.SetBrushColor(brush);
      const std::int32_t w = pick(3) == 0 ? p.GetWidth() : pick(60);
      const std::int32_t h = pick(3) == 0 ? p.GetHeight() : pick(60);
      switch (pick(3)) {
        case 0:
          p.SetWidth(w);
          resize(w, mh, brush);
          break;
        case 1:
          p.SetHeight(h);
          resize(mw, h, brush);
          break;
        default:
          p.SetSize(w, h);
          resize(w, mh, brush);
          resize(w, h, brush);
          break;
      }
      if (pick(4) == 0) p.ReleaseSpareMemory();  // changes no pixel
      // A few pixels of their own, so that moved rows show.
      for (int k = 0; k < 5; ++k) {
        const std::int32_t x = pick(60), y = pick(60);
        const ColorValue c = static_cast<ColorValue>(random()) & kRgbMask;
        p.SetPixel(x, y, c);
        if (x < mw && y < mh) model[y * mw + x] = c;
      }
      ASSERT_EQ(p.GetWidth(), mw);
      ASSERT_EQ(p.GetHeight(), mh);
      if (mw == 0 || mh == 0) {
        ASSERT_TRUE(p.IsEmpty());
      } else {
        ASSERT_EQ(std::vector<ColorValue>(p.Pixels().begin(), p.Pixels().end()), model);
      }
    }
  }
}

// A reader holding the grid keeps it as it was; the Picture changes a copy
// of its own, and once no reader holds its grid, changes that in place.
TEST(Picture, SharedPixelsStayAsTheyWereWhileHeld) {
  Picture p = Sized(300, 200);
  p.SetPixel(5, 5, 0x123456);
  auto held = p.SharedPixels();
  const std::vector<ColorValue> before = *held;
  p.SetPixel(5, 5, kBlack);
  p.SetBrushColor(0x00FF00);
  p.FillRect(0, 0, 10, 10);
  p.SetWidth(250);
  EXPECT_EQ(*held, before);
  EXPECT_EQ(p.GetPixel(5, 5), 0x00FF00u);
  EXPECT_EQ(p.GetPixel(20, 20), kWhite);
  EXPECT_EQ(p.GetWidth(), 250);

  held.reset();
  const ColorValue* grid = p.Pixels().data();
  p.SetPixel(1, 1, kBlack);
  p.SetHeight(150);
  EXPECT_EQ(p.Pixels().data(), grid);  // in place: nobody else held it

  // A copy of the Picture shares the grid the same way.
  Picture copy = p;
  copy.SetPixel(1, 1, kWhite);
  EXPECT_EQ(p.GetPixel(1, 1), kBlack);
  EXPECT_EQ(copy.GetPixel(1, 1), kWhite);
}

TEST(Picture, NoticesCarryTheChangedPixels) {
  Watched w;
  w.picture.SetWidth(4);
  w.picture.SetHeight(3);
  ASSERT_EQ(w.changes.size(), 2u);
  EXPECT_TRUE(w.changes.back().resized);
  EXPECT_EQ(w.changes.back().rect, (PixelRect{0, 0, 4, 3}));

  w.changes.clear();
  w.picture.SetWidth(4);  // the present width: nothing happens
  EXPECT_TRUE(w.changes.empty());

  w.picture.SetPixel(2, 1, kBlack);
  ASSERT_EQ(w.changes.size(), 1u);
  EXPECT_FALSE(w.changes[0].resized);
  EXPECT_EQ(w.changes[0].rect, (PixelRect{2, 1, 3, 2}));

  w.changes.clear();
  w.picture.FillRect(0, 0, 100, 100);
  ASSERT_EQ(w.changes.size(), 1u);
  EXPECT_EQ(w.changes[0].rect, (PixelRect{0, 0, 4, 3}));
}

TEST(Picture, WritesOutsideTheGridChangeNothing) {
  Picture p = Sized(3, 3);
  const std::vector<ColorValue> before(p.Pixels().begin(), p.Pixels().end());
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 3}}) p.SetPixel(x, y, kBlack);
  EXPECT_EQ(std::vector<ColorValue>(p.Pixels().begin(), p.Pixels().end()), before);
  EXPECT_EQ(p.GetPixel(-1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(p.GetPixel(3, 0), 0xFFFFFFFFu);

  Picture empty;
  empty.SetPixel(0, 0, kBlack);  // an empty Picture takes no writes
  EXPECT_EQ(empty.GetPixel(0, 0), 0xFFFFFFFFu);
}

TEST(Picture, ColoursAreResolvedBeforeTheyAreStored) {
  Picture p = Sized(4, 1);
  p.SetPixel(0, 0, TransparentMarker);
  p.SetPixel(1, 0, 0x8000000F);  // system colour 15, the button face
  p.SetPixel(2, 0, 0x800000FF);  // a number the table lacks
  p.SetPixel(3, 0, 0x7F123456);  // a foreign alpha byte
  EXPECT_EQ(p.GetPixel(0, 0), TransparentMarker);
  EXPECT_EQ(p.GetPixel(1, 0), ResolveColor(0x8000000F));
  EXPECT_EQ(p.GetPixel(1, 0) & kTopByteMask, 0u);
  EXPECT_NE(p.GetPixel(1, 0), kBlack);
  EXPECT_EQ(p.GetPixel(2, 0), kBlack);
  EXPECT_EQ(p.GetPixel(3, 0), 0x123456u);

  // The brush is resolved when it paints, and stays as set.
  p.SetBrushColor(0x80000005);
  p.FillRect(0, 0, 1, 1);
  EXPECT_EQ(p.GetPixel(0, 0), ResolveColor(0x80000005));
  EXPECT_EQ(p.BrushColor(), 0x80000005u);
}

TEST(Picture, FillPaintsOnlyInsideTheGrid) {
  Picture p = Sized(10, 10);
  p.SetBrushColor(0x00FF00);
  p.FillRect(3, 3, 3, 8);
  EXPECT_EQ(p.GetPixel(3, 3), kWhite);
  p.FillRect(0, 0, 0, 10);
  p.FillRect(0, 0, -5, -5);
  EXPECT_EQ(p.GetPixel(0, 0), kWhite);
  p.FillRect(0, 0, 100, 100);
  for (ColorValue c : p.Pixels()) ASSERT_EQ(c, 0x00FF00u);
}

TEST(Picture, RefusesSizesBeyondItsBoundBeforeAllocating) {
  Picture p = Sized(10, 10);
  p.SetPixel(1, 1, kBlack);
  Watched w;
  // Far beyond any machine's memory: refused at once, not attempted.
  EXPECT_THROW(p.SetWidth(100000), OutOfResources);
  EXPECT_THROW(p.SetHeight(Picture::kMaxSide + 1), OutOfResources);
  try {
    p.SetWidth(100000);
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "Out of system resources");
  }
  EXPECT_THROW(p.SetWidth(-1), Failure);
  EXPECT_THROW(p.SetHeight(-10), Failure);
  EXPECT_EQ(p.GetWidth(), 10);
  EXPECT_EQ(p.GetHeight(), 10);
  EXPECT_EQ(p.GetPixel(1, 1), kBlack);

  // Even while empty the other side stays bounded.
  EXPECT_THROW(w.picture.SetWidth(100000), OutOfResources);
  EXPECT_TRUE(w.changes.empty());
}

TEST(Picture, HoldsTheLargestSupportedGrid) {
  Picture p;
  p.SetWidth(4096);
  p.SetHeight(4096);
  p.SetPixel(4095, 4095, kBlack);
  EXPECT_EQ(p.GetPixel(4095, 4095), kBlack);
  EXPECT_EQ(p.Pixels().size(), 4096u * 4096u);
}

TEST(Picture, ReplaceSwapsInAWholeGridAndKeepsTheBrush) {
  Watched w;
  w.picture.SetBrushColor(0x0000FF);
  w.picture.Replace(2, 1, {0x112233, 0x80000012});
  EXPECT_EQ(w.picture.GetWidth(), 2);
  EXPECT_EQ(w.picture.GetPixel(0, 0), 0x112233u);
  EXPECT_EQ(w.picture.GetPixel(1, 0), ResolveColor(0x80000012));
  EXPECT_EQ(w.picture.BrushColor(), 0x0000FFu);
  ASSERT_EQ(w.changes.size(), 1u);
  EXPECT_TRUE(w.changes[0].resized);

  EXPECT_THROW(w.picture.Replace(3, 1, {1, 2}), Failure);
  EXPECT_THROW(w.picture.Replace(100000, 1, {}), OutOfResources);
  EXPECT_EQ(w.picture.GetWidth(), 2);
  EXPECT_EQ(w.picture.GetPixel(0, 0), 0x112233u);

  w.picture.Replace(0, 0, {});
  EXPECT_TRUE(w.picture.IsEmpty());
}

}  // namespace
}  // namespace tessaline
