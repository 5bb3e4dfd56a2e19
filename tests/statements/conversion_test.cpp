// The converter's shared steps where the page uses them differently from
// the command line: a transparent colour of the caller's choosing when a
// statement is read back or a PNG written, and the failure texts the page
// shows. The command-line tests pin down everything else about them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/picture.h"
#include "statements/conversion.h"
#include "statements/dimgrob_writer.h"
#include "statements/image_files.h"

namespace tessaline {
namespace {

constexpr ColorValue kRed = RgbToColor(255, 0, 0);
constexpr ColorValue kGreen = RgbToColor(0, 255, 0);

// A 3 x 2 picture with one pixel of each given colour and the rest green.
Picture Sample(ColorValue a, ColorValue b) {
  Picture picture;
  picture.SetBrushColor(kGreen);
  picture.SetSize(3, 2);
  picture.SetPixel(0, 0, a);
  picture.SetPixel(2, 1, b);
  return picture;
}

TEST(ReadStatementPicture, TransparentPixelsTakeTheCallersColour) {
  const Picture written = Sample(TransparentMarker, kRed);
  const std::string text = WriteDimgrobStatement("3", "2", written, TransparentMarker).Joined("\n");
  const Picture read = ReadStatementPicture(text, kRed);
  // Read back, the transparent pixel takes the caller's transparent
  // colour (red here), and the marker only by default.
  EXPECT_EQ(read.GetPixel(0, 0), kRed);
  EXPECT_EQ(read.GetPixel(1, 0), kGreen);
  EXPECT_EQ(ReadStatementPicture(text).GetPixel(0, 0), TransparentMarker);
}

TEST(MakeImageFile, PngMakesTheGivenColourTransparent) {
  const Picture picture = Sample(kRed, TransparentMarker);
  const ImageFileBytes file = MakeImageFile(picture, ImageFormat::Png, kRed);
  const InputImage back = DecodeImage(file.Span(), TransparentMarker);
  // The red pixel came back transparent, the marker one as an ordinary
  // near-white.
  EXPECT_EQ(back.picture.GetPixel(0, 0), back.transparentColor);
  EXPECT_EQ(back.picture.GetPixel(2, 1), TransparentMarker);
  EXPECT_NE(back.transparentColor, TransparentMarker);

  // A BMP keeps every colour as it is.
  const ImageFileBytes bmp = MakeImageFile(picture, ImageFormat::Bmp, kRed);
  EXPECT_EQ(DecodeImage(bmp.Span(), TransparentMarker).picture.Pixels().size(), 6u);
  EXPECT_EQ(bmp.Span()[0], 'B');
}

TEST(ConversionFailureText, NamesTheSizeAndMemory) {
  EXPECT_EQ(ConversionFailureText(PictureTooLarge(9000, 20)),
            "The picture is 9000 x 20 pixels; the largest is 8192 x 8192");
  EXPECT_EQ(ConversionFailureText(std::bad_alloc()), "Out of memory");
  EXPECT_EQ(ConversionFailureText(Failure("The file is empty")), "The file is empty");
}

// The ICON statement's length is known once its PNG is: a statement that
// would be longer than the page can hold is refused with the picture's size
// and both lengths before any of its text is made; the pieces written for
// one that fits add up to that length, with the editor's ";" or the
// converter's ";\n" at the end.
TEST(IconStatementLength, RefusesWhatWouldBeTooLongBeforeWritingIt) {
  const Picture picture = Sample(kRed, TransparentMarker);
  const ImageFileBytes file = MakeImageFile(picture, ImageFormat::Png);
  EncodedPng png;
  png.size = file.Span().size();
  png.bytes.reset(static_cast<unsigned char*>(std::malloc(png.size)));
  std::copy(file.Span().begin(), file.Span().end(), png.bytes.get());
  for (const std::string_view end : {std::string_view(";\n"), std::string_view(";")}) {
    std::string text;
    WriteConverterIcon(png, "hero", [&](std::string_view piece) { text.append(piece); }, end);
    EXPECT_EQ(text.size(), IconStatementLength(png, "hero", end));
    EXPECT_TRUE(text.starts_with("ICON hero 89504E47"));
    EXPECT_TRUE(text.ends_with(std::string("AE426082") + std::string(end)));
  }
  const std::size_t length = IconStatementLength(png, "hero");
  EXPECT_NO_THROW(CheckIconStatementLength(png, "hero", 3, 2, length));
  try {
    CheckIconStatementLength(png, "hero", 3, 2, length - 1);
    ADD_FAILURE() << "a statement one character too long was let through";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "The ICON statement of this 3 x 2 picture would be " +
                                               std::to_string(length) + " characters long; the longest text here is " +
                                               std::to_string(length - 1));
  }
}

TEST(ConverterOptions, ColoursAndIconNames) {
  struct ColorCase {
    const char* text;
    std::optional<ColorValue> color;
  };
  for (const ColorCase& c : std::vector<ColorCase>{{"#FEFFFF", TransparentMarker},
                                                   {"ff0000", kRed},
                                                   {"#00fF00", kGreen},
                                                   {"#FFF", std::nullopt},
                                                   {"#GG0000", std::nullopt},
                                                   {"##FF0000", std::nullopt},
                                                   {"", std::nullopt}}) {
    EXPECT_EQ(ParseHtmlColor(c.text), c.color) << c.text;
  }
  EXPECT_TRUE(IsConverterIconName("player_run"));
  EXPECT_TRUE(IsConverterIconName("_"));
  EXPECT_TRUE(IsConverterIconName(std::string(32, 'a')));
  EXPECT_FALSE(IsConverterIconName(std::string(33, 'a')));
  EXPECT_FALSE(IsConverterIconName(""));
  EXPECT_FALSE(IsConverterIconName("no-dash"));
}

}  // namespace
}  // namespace tessaline
