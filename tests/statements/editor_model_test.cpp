#include "statements/editor_model.h"

#include <gtest/gtest.h>

#include "tests/statements/editor_test_support.h"

namespace tessaline {
namespace {

using testing_support::WatchedEditor;

TEST(EditorModel, StartsAsTheEditorDoes) {
  const EditorModel editor;
  EXPECT_EQ(editor.WidthText(), "10");
  EXPECT_EQ(editor.HeightText(), "10");
  EXPECT_EQ(editor.PicWidth(), 10);
  EXPECT_EQ(editor.PicHeight(), 10);
  EXPECT_FALSE(editor.Importing());
  const Picture& picture = editor.GetPicture();
  ASSERT_EQ(picture.GetWidth(), 10);
  ASSERT_EQ(picture.GetHeight(), 10);
  for (const ColorValue c : picture.Pixels()) ASSERT_EQ(c, kWhite);
}

// The size change keeps whatever its steps did before a failure.
TEST(EditorModel, SizeChangeStopsSilentlyAtTheFirstFailure) {
  struct Case {
    const char* width;
    const char* height;
    std::int32_t picWidth, picHeight;  // afterwards
    std::int32_t pictureWidth, pictureHeight;
  };
  const Case cases[] = {
      {"12", "7", 12, 7, 12, 7},
      {"12", "abc", 12, 10, 10, 10},  // only PicWidth takes the good width
      {"", "7", 10, 10, 10, 10},      // a bad width changes nothing at all
      {"$10", "0x3", 16, 3, 16, 3},   // hexadecimal, as the boxes read it
      {"-3", "4", -3, 4, 10, 10},     // the Picture refuses a negative width
      {"8193", "4", 8193, 4, 10, 10}, // and one beyond its bound
      {"4", "8193", 4, 8193, 4, 10},  // the width is applied before the height fails
      {"0", "10", 0, 10, 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.width << "\" \"" << c.height << '"');
    EditorModel editor;
    editor.SetImporting(true);  // both boxes first, then one size change
    editor.SetWidthText(c.width);
    editor.SetHeightText(c.height);
    editor.SetImporting(false);
    editor.TrackBar1Change();
    EXPECT_EQ(editor.PicWidth(), c.picWidth);
    EXPECT_EQ(editor.PicHeight(), c.picHeight);
    EXPECT_EQ(editor.GetPicture().GetWidth(), c.pictureWidth);
    EXPECT_EQ(editor.GetPicture().GetHeight(), c.pictureHeight);
  }
}

TEST(EditorModel, OnlyAChangedTextRunsTheSizeChange) {
  WatchedEditor editor;
  editor.SetWidthText("10");
  editor.SetHeightText("10");
  EXPECT_EQ(editor.sizeChanges, 0);
  editor.SetWidthText("010");  // the same number, another text
  EXPECT_EQ(editor.sizeChanges, 1);
}

TEST(EditorModel, ImportingHoldsTheSizeStill) {
  EditorModel editor;
  editor.SetImporting(true);
  editor.SetWidthText("3");
  editor.TrackBar1Change();
  EXPECT_EQ(editor.WidthText(), "3");
  EXPECT_EQ(editor.PicWidth(), 10);
  EXPECT_EQ(editor.GetPicture().GetWidth(), 10);
  editor.SetImporting(false);
  editor.TrackBar1Change();
  EXPECT_EQ(editor.GetPicture().GetWidth(), 3);
}

// Typing "15" over "10" passes through width 1: the columns cut away come
// back in the brush colour, not with their pixels.
TEST(EditorModel, EachTextChangeResizes) {
  EditorModel editor;
  editor.GetPicture().SetPixel(0, 0, kBlack);
  editor.GetPicture().SetPixel(5, 0, kBlack);
  editor.SetWidthText("1");
  editor.SetWidthText("15");
  EXPECT_EQ(editor.GetPicture().GetWidth(), 15);
  EXPECT_EQ(editor.GetPicture().GetPixel(0, 0), kBlack);
  EXPECT_EQ(editor.GetPicture().GetPixel(5, 0), kWhite);
}

}  // namespace
}  // namespace tessaline
