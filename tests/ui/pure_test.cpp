// The window's arithmetic and texts, without a window: the view mapping,
// the pen of each mouse button, the anchors, the report's title and full
// stop.

#include <gtest/gtest.h>

#include <QRect>
#include <QString>

#include "ui/dialogs/failure_report.h"
#include "ui/form/anchors.h"
#include "ui/form/window_layout.h"
#include "ui/widgets/view_mapping.h"

namespace tessaline {
namespace {

TEST(ViewToPixel, DividesByTheZoomTruncatingTowardZero) {
  struct Case {
    int v, zoom, pixel;
  };
  const Case cases[] = {
      {13, 6, 2}, {7, 6, 1},   {0, 6, 0},    {5, 6, 0},    {6, 6, 1},    {-3, 6, 0},
      {-5, 6, 0}, {-6, 6, -1}, {-7, 6, -1},  {59, 6, 9},   {60, 6, 10},  {0, 1, 0},
      {9, 1, 9},  {-1, 1, -1}, {19, 20, 0},  {20, 20, 1},  {-19, 20, 0}, {-20, 20, -1},
      {81919, 20, 4095}, {81920, 20, 4096},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewToPixel(c.v, c.zoom), c.pixel) << c.v << " at zoom " << c.zoom;
  }
}

TEST(PenIndexFor, LeftRightMiddleAndNothingElse) {
  EXPECT_EQ(PenIndexFor(Qt::LeftButton), 0);
  EXPECT_EQ(PenIndexFor(Qt::RightButton), 1);
  EXPECT_EQ(PenIndexFor(Qt::MiddleButton), 2);
  EXPECT_EQ(PenIndexFor(Qt::BackButton), -1);
  EXPECT_EQ(PenIndexFor(Qt::NoButton), -1);
}

TEST(Stretch, WholeZoomGivesZoomSquares) {
  for (int zoom : {1, 2, 6, 20}) {
    for (int x : {0, 1, 9}) {
      const ViewSpan span = StretchedSpan(x, x + 1, 10 * zoom, 10);
      EXPECT_EQ(span.first, x * zoom);
      EXPECT_EQ(span.last, (x + 1) * zoom);
      for (int s = span.first; s < span.last; ++s) EXPECT_EQ(StretchedPixel(s, 10 * zoom, 10), x);
    }
  }
}

TEST(Stretch, SpansAndPixelsAgreeWhenSqueezedOrStretched) {
  // After a file import the picture need not be the view's size over the
  // zoom: every screen pixel still shows exactly one picture pixel, and the
  // span of a picture pixel is exactly the screen pixels that show it.
  const std::pair<int, int> sizes[] = {{60, 7}, {60, 13}, {7, 60}, {13, 60}, {100, 100}, {1, 5}, {5, 1}};
  for (const auto& [view, pic] : sizes) {
    int covered = 0;
    for (int p = 0; p < pic; ++p) {
      const ViewSpan span = StretchedSpan(p, p + 1, view, pic);
      for (int s = span.first; s < span.last; ++s) EXPECT_EQ(StretchedPixel(s, view, pic), p);
      covered += span.last - span.first;
    }
    EXPECT_EQ(covered, view) << view << " over " << pic;
    if (pic <= view) {
      EXPECT_EQ(StretchedPixel(view - 1, view, pic), pic - 1);
    }
  }
  // Large sides do not overflow.
  EXPECT_EQ(StretchedPixel(81919, 81920, 4096), 4095);
  EXPECT_EQ(StretchedSpan(4095, 4096, 81920, 4096).first, 81900);
}

TEST(AnchoredGeometry, KeepsDistancesToTheAnchoredEdges) {
  const QSize design(717, 542);
  const QSize grown(900, 700);  // 183 wider, 158 taller
  struct Case {
    QRect place;
    unsigned anchors;
    QRect expected;
  };
  const Case cases[] = {
      {{0, 200, 717, 212}, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom, {0, 200, 900, 370}},
      {{0, 419, 717, 123}, kAnchorLeft | kAnchorRight | kAnchorBottom, {0, 577, 900, 123}},
      {{642, 517, 75, 25}, kAnchorRight | kAnchorBottom, {825, 675, 75, 25}},
      {{637, 8, 75, 25}, kAnchorTop | kAnchorRight, {820, 8, 75, 25}},
      {{320, 8, 241, 41}, kAnchorsDefault, {320, 8, 241, 41}},
  };
  for (const auto& c : cases) EXPECT_EQ(AnchoredGeometry(c.place, design, grown, c.anchors), c.expected);
  // Shrinking far below the design size never gives a negative size.
  EXPECT_EQ(AnchoredGeometry({0, 200, 717, 212}, design, QSize(100, 100), 15u).size(), QSize(100, 0));
}

TEST(ApplicationTitle, FileNameCutAtTheFirstFullStopThenCapitalised) {
  const std::pair<const char*, const char*> cases[] = {
      {"tessaline", "Tessaline"},
      {"/usr/local/bin/tessaline", "Tessaline"},
      {"TESSALINE.EXE", "Tessaline"},
      {"tessaline.app.exe", "Tessaline"},
      {"ui-window-tests", "Ui-window-tests"},
      {".hidden", ""},
  };
  for (const auto& [file, title] : cases) EXPECT_EQ(ApplicationTitle(file), QString(title)) << file;
}

TEST(WithFullStop, AddedWhenTheLastCharacterIsAboveTheFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"Out of system resources", "Out of system resources."},
      {"Done.", "Done."},
      {"Bad size (12)", "Bad size (12)"},  // ')' is below '.'
      {"Cannot open clipboard", "Cannot open clipboard."},
      {"Width 12", "Width 12."},           // digits are above '.'
      {"Really?", "Really?."},
      {"Wait -", "Wait -"},                // '-' is below '.'
      {"Path /", "Path /."},               // '/' is just above
      {"", ""},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(message), QString(shown)) << message;
}

}  // namespace
}  // namespace tessaline

namespace tessaline {
namespace {

// Zooming about the cursor keeps the pixel under it, in and out, wherever
// the view is scrolled.
TEST(ScrollKeepingPixel, ThePixelUnderTheCursorStays) {
  for (const int scroll : {0, 7, 100, 5000})
    for (const int cursor : {0, 3, 250})
      for (int oldZoom = 1; oldZoom <= 20; ++oldZoom)
        for (const int newZoom : {oldZoom - 1, oldZoom + 1, 1, 20}) {
          if (newZoom < 1 || newZoom > 20) continue;
          const std::int64_t after = ScrollKeepingPixel(scroll, cursor, oldZoom, newZoom);
          EXPECT_EQ((after + cursor) / newZoom, (scroll + cursor) / oldZoom)
              << scroll << " " << cursor << " " << oldZoom << "->" << newZoom;
        }
}

}  // namespace
}  // namespace tessaline

#include "ui/widgets/status_text.h"

namespace tessaline {
namespace {

TEST(PixelStatusText, PositionColourAndCalculatorColour) {
  EXPECT_EQ(PixelStatusText(3, 7, 0x0000FF, TransparentMarker), "(3, 7)  #FF0000  calculator #7C00");
  EXPECT_EQ(PixelStatusText(0, 0, 0x123456, TransparentMarker), "(0, 0)  #563412  calculator #28C2");
  EXPECT_EQ(PixelStatusText(9, 1, TransparentMarker, TransparentMarker), "(9, 1)  #FEFFFF  calculator: transparent");
  // After the transparent swatch changed, the marker is an ordinary colour.
  EXPECT_EQ(PixelStatusText(9, 1, TransparentMarker, 0x00FF00), "(9, 1)  #FEFFFF  calculator #7FFF");
}

}  // namespace
}  // namespace tessaline
