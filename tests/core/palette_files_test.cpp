/*
 * Checks palette text being read, written and copied into the swatches, in GIMP, JASC and plain
 * hexadecimal form. ReadPalette gets nothing but the text, tells the form from the first line and
 * returns the colours in file order or throws a Failure. The tables of ReadCase entries run
 * through CheckRead, which compares the colours or the exact message. Messages count lines from 1,
 * with the header, comments and blank lines included. SomeSwatches supplies the colours for the
 * tests that write, damage and copy palettes.
 */
#include "core/palette_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/failure.h"

namespace tessaline {
namespace {

constexpr ColorValue kRed = RgbToColor(255, 0, 0);
constexpr ColorValue kGreen = RgbToColor(0, 255, 0);
constexpr ColorValue kBlue = RgbToColor(0, 0, 255);

// One text for ReadPalette and what must come of it. An empty error means the text must be read;
// otherwise colors is not looked at.
struct ReadCase {
  std::string name;
  std::string text;
  std::vector<ColorValue> colors;  // expected when error is empty
  std::string error;
};

void CheckRead(const ReadCase& c) {
  SCOPED_TRACE(c.name);
  if (c.error.empty()) {
    EXPECT_EQ(ReadPalette(c.text), c.colors);
    return;
  }
  try {
    // Only Failure is caught below. A return without error goes on to ADD_FAILURE, and another
    // kind of exception leaves the function and fails the test.
    ReadPalette(c.text);
    ADD_FAILURE() << "read without error";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), c.error);
  }
}

TEST(PaletteFiles, ReadsGimpPalettes) {
  const std::string rgb = "expected three numbers from 0 to 255";
  // Text after the third number is taken as the colour's name and dropped, even when it holds more
  // numbers, but a blank must part it from the number. A Name line is accepted before the first
  // colour and refused after it.
  const ReadCase cases[] = {
      {"as written by its own program",
       "GIMP Palette\nName: Sunset\nColumns: 4\n#\n255   0   0\tRed\n  0 255   0\tGreen\n  0   0 255\tBlue\n",
       {kRed, kGreen, kBlue}, ""},
      {"no name, comments, blank lines, tabs, CR LF, a byte order mark and no final line end",
       "\xEF\xBB\xBFGIMP Palette\r\n# made by hand\r\n\r\n\t1 2 3\r\n#4 5 6\r\n  7\t8 9 Untitled 10 11 12",
       {RgbToColor(1, 2, 3), RgbToColor(7, 8, 9)}, ""},
      {"a two-number line", "GIMP Palette\nName: x\n255 0 0\n255 0\n", {}, "line 4: " + rgb},
      {"a number above 255", "GIMP Palette\n255 256 0\n", {}, "line 2: " + rgb},
      {"a negative number", "GIMP Palette\n-1 0 0\n", {}, "line 2: " + rgb},
      {"hex digits", "GIMP Palette\n0x10 0 0\n", {}, "line 2: " + rgb},
      {"a name glued to a number", "GIMP Palette\n1 2 3red\n", {}, "line 2: " + rgb},
      {"a name line after the colours", "GIMP Palette\n1 2 3\nName: late\n", {}, "line 3: " + rgb},
      {"only the header", "GIMP Palette\nName: empty\n# nothing here\n", {}, "The palette file holds no colours"},
  };
  for (const ReadCase& c : cases) CheckRead(c);
}

TEST(PaletteFiles, ReadsJascPalettes) {
  const std::string rgb = "expected three numbers from 0 to 255";
  const ReadCase cases[] = {
      {"as usually written", "JASC-PAL\r\n0100\r\n3\r\n255 0 0\r\n0 255 0\r\n0 0 255\r\n", {kRed, kGreen, kBlue}, ""},
      {"blank lines after the colours", "JASC-PAL\n0100\n1\n1 2 3\n\n  \n", {RgbToColor(1, 2, 3)}, ""},
      {"another version", "JASC-PAL\n0200\n1\n1 2 3\n", {}, "line 2: expected the version 0100"},
      {"nothing after the header", "JASC-PAL\n", {}, "line 2: expected the version 0100"},
      {"no count", "JASC-PAL\n0100\n1 2 3\n", {}, "line 3: expected the colour count, a number from 1 to 4096"},
      {"a count of none", "JASC-PAL\n0100\n0\n", {}, "line 3: expected the colour count, a number from 1 to 4096"},
      {"too many colours announced", "JASC-PAL\n0100\n4097\n", {},
       "line 3: expected the colour count, a number from 1 to 4096"},
      {"fewer colours than announced", "JASC-PAL\n0100\n3\n1 2 3\n4 5 6\n", {},
       "line 6: expected 3 colours as line 3 says, found 2"},
      {"more colours than announced", "JASC-PAL\n0100\n1\n1 2 3\n4 5 6\n", {},
       "line 5: more colours than the 1 line 3 says"},
      {"a fourth number", "JASC-PAL\n0100\n1\n1 2 3 4\n", {}, "line 4: " + rgb},
      {"a blank line among the colours", "JASC-PAL\n0100\n2\n1 2 3\n\n4 5 6\n", {}, "line 5: " + rgb},
  };
  for (const ReadCase& c : cases) CheckRead(c);
}

TEST(PaletteFiles, ReadsHexLists) {
  const std::string hex = "expected a colour as #RRGGBB";
  const ReadCase cases[] = {
      {"upper case", "#FF0000\n#00FF00\n#0000FF\n", {kRed, kGreen, kBlue}, ""},
      {"lower case, blanks around, CR LF, no final line end", "#a1b2c3\r\n  #0000ff\t", {RgbToColor(0xA1, 0xB2, 0xC3), kBlue},
       ""},
      {"a blank line", "#FF0000\n\n#00FF00\n", {}, "line 2: " + hex + ", found a blank line"},
      {"a blank line at the end", "#FF0000\n\n", {}, "line 2: " + hex + ", found a blank line"},
      {"no #", "#FF0000\nFF0000\n", {}, "line 2: " + hex},
      {"too short", "#FF00\n", {}, "line 1: " + hex},
      {"too long", "#FF000000\n", {}, "line 1: " + hex},
      {"not hex", "#FG0000\n", {}, "line 1: " + hex},
      {"a comment", "#FF0000\n# my colours\n", {}, "line 2: " + hex},
      {"a header in the wrong case", "gimp palette\n1 2 3\n", {}, "line 1: " + hex},
      {"nothing at all", "", {}, "The palette file holds no colours"},
  };
  for (const ReadCase& c : cases) CheckRead(c);
}

TEST(PaletteFiles, RefusesHugeFiles) {
  std::string list;
  for (int i = 0; i < 4096; ++i) list += "#123456\n";
  EXPECT_EQ(ReadPalette(list).size(), 4096u);
  CheckRead({"one colour too many", list + "#654321\n", {}, "line 4097: more than 4096 colours"});

  std::string gimp = "GIMP Palette\n";
  for (int i = 0; i < 4097; ++i) gimp += "1 2 3\n";
  CheckRead({"one colour too many, GIMP", gimp, {}, "line 4098: more than 4096 colours"});

  // Over 1 MiB, even if all of it is comments.
  std::string big = "GIMP Palette\n1 2 3\n" + std::string(kMaxPaletteFileBytes, '#');
  // The comment characters alone make up the limit, and the 19 bytes in front take the text over
  // it.
  CheckRead({"over 1 MiB", big, {}, "The palette file is larger than 1 MiB"});
}

TEST(PaletteFiles, FormatByNameOrByFirstLine) {
  // Only the last extension decides, in either case of letters. A dot in a folder name does not
  // count, and a name with no known extension means a hexadecimal list.
  const struct {
    std::string name;
    PaletteFormat format;
  } names[] = {
      {"sunset.gpl", PaletteFormat::kGimp},     {"SUNSET.GPL", PaletteFormat::kGimp},
      {"dir/sunset.pal", PaletteFormat::kJasc}, {"sunset.Pal", PaletteFormat::kJasc},
      {"sunset.txt", PaletteFormat::kHexList},  {"sunset", PaletteFormat::kHexList},
      {"dir.gpl/sunset", PaletteFormat::kHexList}, {"sunset.gpl.txt", PaletteFormat::kHexList},
  };
  for (const auto& n : names) EXPECT_EQ(PaletteFormatForFileName(n.name), n.format) << n.name;

  EXPECT_EQ(PaletteFormatOfText("GIMP Palette\n"), PaletteFormat::kGimp);
  EXPECT_EQ(PaletteFormatOfText("\xEF\xBB\xBFJASC-PAL\r\n"), PaletteFormat::kJasc);
  EXPECT_EQ(PaletteFormatOfText("#FFFFFF\n"), PaletteFormat::kHexList);
  EXPECT_EQ(PaletteFormatOfText(""), PaletteFormat::kHexList);
}

std::array<ColorValue, kSwatchColorCount> SomeSwatches() {
  std::array<ColorValue, kSwatchColorCount> colors{};
  // The channels grow at different rates, so swapped channels are noticed: i = 2 gives 0x18222C.
  // From i = 12 on the sum needs more than 24 bits, and the mask cuts it back to the colour
  // channels.
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<ColorValue>(0x10305 * i * i + 0x0A0B0C * i) & kRgbMask;
  colors[0] = kBlack;
  colors[1] = kWhite;
  colors[15] = TransparentMarker;
  return colors;
}

TEST(PaletteFiles, WrittenFilesReadBackTheSameColours) {
  const std::array<ColorValue, kSwatchColorCount> colors = SomeSwatches();
  for (const PaletteFormat format : {PaletteFormat::kGimp, PaletteFormat::kJasc, PaletteFormat::kHexList}) {
    const std::string text = WritePalette(format, colors);
    EXPECT_EQ(PaletteFormatOfText(text), format);
    // The transparent swatch comes back too, as its marker is written like an ordinary colour.
    EXPECT_EQ(ReadPalette(text), std::vector<ColorValue>(colors.begin(), colors.end()));
  }
}

TEST(PaletteFiles, WrittenTextIsEachFormatsUsualLayout) {
  std::array<ColorValue, kSwatchColorCount> colors{};
  colors.fill(kBlack);
  colors[0] = RgbToColor(255, 8, 0xAB);
  EXPECT_TRUE(WritePalette(PaletteFormat::kGimp, colors)
                  .starts_with("GIMP Palette\nName: Tessaline swatches\nColumns: 16\n#\n255   8 171\tswatch 1\n"
                               "  0   0   0\tswatch 2\n"));
  EXPECT_TRUE(WritePalette(PaletteFormat::kJasc, colors).starts_with("JASC-PAL\r\n0100\r\n16\r\n255 8 171\r\n0 0 0\r\n"));
  const std::string list = WritePalette(PaletteFormat::kHexList, colors);
  EXPECT_TRUE(list.starts_with("#FF08AB\n#000000\n"));
  // Seven characters and one line feed for each of 16 colours, so the list has no CR and no extra
  // line at the end.
  EXPECT_EQ(list.size(), 16u * 8u);
}

// Good files with a byte changed or cut short: each reads as some colours
// or fails with a message naming a line or the file, never anything else.
TEST(PaletteFiles, DamagedFilesFailCleanly) {
  const std::array<ColorValue, kSwatchColorCount> colors = SomeSwatches();
  for (const PaletteFormat format : {PaletteFormat::kGimp, PaletteFormat::kJasc, PaletteFormat::kHexList}) {
    const std::string good = WritePalette(format, colors);
    std::vector<std::string> damaged;
    for (std::size_t i = 0; i < good.size(); ++i) {
      // Cuts the file before byte i, from empty up to one byte short. The changed copies that
      // follow include a zero byte and a byte outside ASCII.
      damaged.push_back(good.substr(0, i));
      for (const char c : {'\0', '\n', '\r', ' ', '#', '9', 'G', '\xFF'}) {
        std::string text = good;
        text[i] = c;
        damaged.push_back(text);
      }
    }
    for (const std::string& text : damaged) {
      try {
        const std::vector<ColorValue> read = ReadPalette(text);
        ASSERT_GE(read.size(), 1u);
        ASSERT_LE(read.size(), colors.size() + 1);  // a line end may split one line in two
      } catch (const Failure& failure) {
        const std::string message = failure.what();
        ASSERT_TRUE(message.starts_with("line ") || message == "The palette file holds no colours") << message;
      }
    }
  }
}

// The painting swatches take the palette's colours from the first; the
// transparent swatch keeps its colour whatever the palette's length.
TEST(PaletteFiles, ColoursGoIntoThePaintingSwatchesFromTheFirst) {
  const std::array<ColorValue, kSwatchColorCount> present = SomeSwatches();
  const struct {
    std::size_t count;
    std::size_t used;
  } cases[] = {{1, 1}, {2, 2}, {14, 14}, {15, 15}, {16, 15}, {20, 15}, {kMaxPaletteColors, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<ColorValue> palette(c.count);
    // The cast wraps the red value after 255 in the longest palette; at most the first 15 colours
    // are compared, so the repeats do not matter.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = RgbToColor(static_cast<std::uint8_t>(i), 7, 9);
    std::array<ColorValue, kSwatchColorCount> swatches = present;
    EXPECT_EQ(PutPaletteInSwatches(palette, swatches), c.used);
    EXPECT_TRUE(std::equal(swatches.begin(), swatches.begin() + static_cast<std::ptrdiff_t>(c.used), palette.begin()));
    // Swatches past the palette's end keep what they had. With 15 or more colours that leaves just
    // index 15, the transparent one.
    EXPECT_TRUE(std::equal(swatches.begin() + static_cast<std::ptrdiff_t>(c.used), swatches.end(),
                           present.begin() + static_cast<std::ptrdiff_t>(c.used)));
    EXPECT_EQ(swatches[15], TransparentMarker);
  }
}

}  // namespace
}  // namespace tessaline
