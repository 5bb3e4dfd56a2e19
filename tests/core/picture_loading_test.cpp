/*
 * Checks that loading a BMP file or a clipboard bitmap replaces a picture's size and pixels in one
 * go, and that a refused load changes nothing. The tests load into a Target, which starts with
 * known content and collects the change notices, so what was kept and what was replaced both show.
 * File tests write bytes into a folder of their own and read the failure back as text; clipboard
 * tests hand the loader a bitmap directly.
 */
#include "core/picture_loading.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "tests/core/bmp_builder.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using test::BmpFields;
using test::MakeBmp;
using test::PackRows;
using Bytes = std::vector<std::uint8_t>;

// A file that ends too soon gives the first text, content that is all there but refused gives the
// second.
constexpr char kReadError[] = "Stream read error";
constexpr char kNotValid[] = "Bitmap image is not valid";

// A Picture with content of its own and a count of its notices.
struct Target {
  Picture picture;
  std::vector<PictureChange> changes;
  // The listener holds this object's address, so a Target has to stay where it was built.
  Target() {
    picture.SetWidth(10);
    picture.SetHeight(10);
    picture.SetPixel(3, 4, 0x0000FF);
    // Set after the sizes, because growth paints the new area in the brush and ExpectUnchanged
    // wants pixel 0,0 white.
    picture.SetBrushColor(0x00FF00);
    // Attached last, so the notices of the set-up above are not counted.
    picture.SetChangeListener([this](const PictureChange& c) { changes.push_back(c); });
  }
  // The empty list of notices also catches a load that changes the picture and then puts it back.
  void ExpectUnchanged() const {
    EXPECT_EQ(picture.GetWidth(), 10);
    EXPECT_EQ(picture.GetHeight(), 10);
    EXPECT_EQ(picture.GetPixel(3, 4), 0x0000FFu);
    EXPECT_EQ(picture.GetPixel(0, 0), kWhite);
    EXPECT_EQ(picture.BrushColor(), 0x00FF00u);
    EXPECT_TRUE(changes.empty());
  }
};

class PictureLoading : public testing::Test {
 protected:
  void SetUp() override {
    // One folder per test and run, so parallel runs never share files.
    dir_ = fs::temp_directory_path() /
           ("tessaline-loading-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::random_device()()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // loader opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Gives "loaded" when nothing is thrown, which matches no expected message. An exception other
  // than Failure passes through and fails the test.
  static std::string FailureOf(Picture& picture, const fs::path& path) {
    try {
      LoadFromFile(picture, path);
      return "loaded";
    } catch (const Failure& f) {
      return f.what();
    }
  }

  fs::path dir_;
};

// Three by two, bottom-up: the stored rows are red green blue, then white black grey.
Bytes ThreeByTwo() {
  return MakeBmp(
      {.width = 3,
       .height = 2,
       .bitCount = 24,
       .pixels = PackRows(24, {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}})});
}

TEST_F(PictureLoading, AFileReplacesSizeAndPixelsKeepsTheBrushAndGivesOneNotice) {
  Target t;
  LoadFromFile(t.picture, Write("three.bmp", ThreeByTwo()));
  ASSERT_EQ(t.picture.GetWidth(), 3);
  ASSERT_EQ(t.picture.GetHeight(), 2);
  // The row stored last comes out on top, and red moves to the low byte: 0xFF0000 in the file's
  // rows is 0x0000FF here.
  const std::vector<ColorValue> expected = {kWhite, kBlack, 0x808080, 0x0000FF, 0x00FF00, 0xFF0000};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), t.picture.Pixels().begin(),
                         t.picture.Pixels().end()));
  EXPECT_EQ(t.picture.BrushColor(), 0x00FF00u);
  ASSERT_EQ(t.changes.size(), 1u);
  EXPECT_TRUE(t.changes[0].resized);
  EXPECT_EQ(t.changes[0].rect, (PixelRect{0, 0, 3, 2}));
}

TEST_F(PictureLoading, AnEmptyFileGivesAnEmptyPictureAndKeepsTheBrush) {
  Target t;
  // No bytes at all is a valid load, while one to 13 bytes are a read error in the next test.
  LoadFromFile(t.picture, Write("empty.bmp", {}));
  EXPECT_EQ(t.picture.GetWidth(), 0);
  EXPECT_EQ(t.picture.GetHeight(), 0);
  EXPECT_TRUE(t.picture.IsEmpty());
  EXPECT_EQ(t.picture.BrushColor(), 0x00FF00u);
}

TEST_F(PictureLoading, AFailedLoadLeavesThePictureAsItWas) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.resize(67, 0);  // the length of a small PNG; the content does not matter
  Bytes planes2 = ThreeByTwo();
  // The low byte of the plane count: 14 bytes of file header, then offset 12 in the info header.
  planes2[26] = 2;
  // Eight bits can index 256 colours, but only two are supplied.
  Bytes shortTable = MakeBmp({.width = 2, .bitCount = 8, .palette = {kWhite, kBlack}});
  Bytes shortRows = ThreeByTwo();
  // A row is nine bytes padded to 12, so losing five takes the last row's three padding bytes and
  // two bytes of its last pixel.
  shortRows.resize(shortRows.size() - 5);

  struct FileCase {
    std::string name;
    Bytes bytes;
    const char* message;
  };
  std::vector<FileCase> cases = {
      {"picture.bmp (a PNG)", png, kNotValid},
      {"planes2.bmp", planes2, kNotValid},
      {"short-table.bmp", shortTable, kReadError},
      {"short-rows.bmp", shortRows, kReadError},
  };
  const Bytes good = ThreeByTwo();
  // Each of these sizes ends inside the 14-byte file header.
  for (std::size_t size = 1; size <= 13; ++size) {
    cases.push_back(
        {std::to_string(size) + ".bmp", Bytes(good.begin(), good.begin() + size), kReadError});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target t;
    EXPECT_EQ(FailureOf(t.picture, Write(c.name, c.bytes)), c.message);
    t.ExpectUnchanged();
  }
}

TEST_F(PictureLoading, AFileThatCannotBeOpenedNamesItsFullPathAndTheReason) {
  Target t;
  EXPECT_EQ(
      FailureOf(t.picture, dir_ / "missing.bmp"),
      "Cannot open file \"" + (dir_ / "missing.bmp").string() + "\". No such file or directory");
  t.ExpectUnchanged();

  // Linux lets a folder be opened for reading and fails only at the read, yet the message must
  // still be the one for opening.
  EXPECT_EQ(FailureOf(t.picture, dir_),
            "Cannot open file \"" + dir_.string() + "\". Is a directory");
  t.ExpectUnchanged();

  // A relative name is shown as the full path.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const std::string message = FailureOf(t.picture, "nothing here.bmp");
  // The current folder belongs to the whole process, so it is put back before TearDown removes
  // dir_.
  fs::current_path(before);
  EXPECT_EQ(message, "Cannot open file \"" + (dir_ / "nothing here.bmp").string() +
                         "\". No such file or directory");
  t.ExpectUnchanged();
}

TEST(ClipboardLoading, OnlyABitmapLoadsAndAFailureChangesNothing) {
  const ClipboardBitmap small{.width = 1, .height = 1, .pixels = {0x123456}};
  // The pixel count matches the size, so only the width is out of bounds.
  const ClipboardBitmap tooWide{.width = Picture::kMaxSide + 1,
                                .height = 1,
                                .pixels = std::vector<ColorValue>(Picture::kMaxSide + 1)};
  struct ClipboardCase {
    const char* name;
    std::uint16_t format;
    const ClipboardBitmap* data;
    const char* message;
  };
  // The wrong formats come with a good bitmap and the missing bitmap with the right format, so
  // each case has one reason to be refused.
  const ClipboardCase cases[] = {
      {"no bitmap", kCfBitmap, nullptr, "Unsupported clipboard format"},
      {"text", 1, &small, "Unsupported clipboard format"},
      {"device-independent bitmap", 8, &small, "Unsupported clipboard format"},
      {"format 0", 0, &small, "Unsupported clipboard format"},
      {"beyond the bound", kCfBitmap, &tooWide, "Out of system resources"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Target t;
    try {
      LoadFromClipboardFormat(t.picture, c.format, c.data);
      // Records the failure without leaving the test, so the check below still runs.
      ADD_FAILURE() << "loaded";
    } catch (const Failure& f) {
      EXPECT_STREQ(f.what(), c.message);
    }
    t.ExpectUnchanged();
  }
}

TEST(ClipboardLoading, ABitmapBecomesThePictureInItsOwnColoursWithoutAlpha) {
  ClipboardBitmap bitmap{.width = 32, .height = 20};
  // From i = 255 on the product spills into the top byte: 255 gives 0x010100FD, which must load as
  // 0x0100FD.
  for (int i = 0; i < 32 * 20; ++i) bitmap.pixels.push_back(static_cast<ColorValue>(i * 0x010203));
  bitmap.pixels[5] = 0xFF0000FF;  // opaque red with its alpha byte: not a system colour
  // A top byte of 0x80 can mark a system colour; here it must simply be dropped, which leaves
  // 0xFFFFFE, the transparent marker.
  bitmap.pixels[6] = 0x80FFFFFE;

  Target t;
  LoadFromClipboardFormat(t.picture, kCfBitmap, &bitmap);
  ASSERT_EQ(t.picture.GetWidth(), 32);
  ASSERT_EQ(t.picture.GetHeight(), 20);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Clipboard rows run from the top down, so unlike the file's rows they are not turned over.
      ASSERT_EQ(t.picture.GetPixel(x, y), bitmap.pixels[y * 32 + x] & kRgbMask) << x << "," << y;
    }
  }
  EXPECT_EQ(t.picture.GetPixel(5, 0), 0x0000FFu);
  EXPECT_EQ(t.picture.GetPixel(6, 0), TransparentMarker);
  EXPECT_EQ(bitmap.pixels[5], 0xFF0000FFu);  // the clipboard keeps its own bitmap
  EXPECT_EQ(t.picture.BrushColor(), 0x00FF00u);
  ASSERT_EQ(t.changes.size(), 1u);
  EXPECT_TRUE(t.changes[0].resized);
}

}  // namespace
}  // namespace tessaline
