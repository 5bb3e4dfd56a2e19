// LoadPictureBytes and LoadPictureFile, the editor's way into a picture
// file's bytes (from a file or from the clipboard): a picture beyond the
// bound is told its size, whichever format it comes in.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/picture.h"
#include "statements/image_files.h"
#include "tests/core/bmp_builder.h"
#include "tests/support/png_chunk.h"

namespace tessaline {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An 8-bit grey PNG of w x h black pixels.
Bytes BlackPng(std::uint32_t w, std::uint32_t h) {
  const Bytes rows((std::size_t{w} + 1) * h, 0);  // each row: filter 0, then w samples
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Bytes data(size);
  EXPECT_EQ(compress2(data.data(), &size, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
  data.resize(size);
  return test::AssemblePng(test::PngHeader(w, h, 8, 0), data);
}

// A 24-bit BMP of w x h (a negative h: rows from the top) with its pixel data.
Bytes BlackBmp(std::int32_t w, std::int32_t h) {
  test::BmpFields fields;
  fields.width = w;
  fields.height = h;
  fields.pixels.assign(((std::size_t(w) * 3 + 3) & ~std::size_t{3}) * std::size_t(h < 0 ? -h : h), 0);
  return test::MakeBmp(fields);
}

// A 3 x 2 picture with one red pixel, which a refused load must leave alone.
Picture SmallPicture() {
  Picture picture;
  picture.Replace(3, 2, {kWhite, kWhite, 0x0000FF, kWhite, kWhite, kWhite});
  return picture;
}

std::string Refusal(const std::function<void()>& load) {
  try {
    load();
    return "loaded";
  } catch (const Failure& f) {
    return f.what();
  }
}

TEST(LoadPictureBytes, APictureBeyondTheBoundIsToldItsSize) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::string message;  // empty: it loads
  };
  const std::string largest = " pixels; the largest is 8192 x 8192";
  const Case cases[] = {
      {"PNG 8193 x 1", BlackPng(8193, 1), "The picture is 8193 x 1" + largest},
      // Refused from its header: the image data is never inflated.
      {"PNG header 1 x 100000, no pixels", test::AssemblePng(test::PngHeader(1, 100000, 8, 0), {}),
       "The picture is 1 x 100000" + largest},
      {"PNG 8192 x 1, at the bound", BlackPng(8192, 1), ""},
      {"BMP 8193 x 1", BlackBmp(8193, 1), "The picture is 8193 x 1" + largest},
      {"BMP 1 x 9000 top-down", BlackBmp(1, -9000), "The picture is 1 x 9000" + largest},
      {"BMP 1 x 8192, at the bound", BlackBmp(1, 8192), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture picture = SmallPicture();
    const std::string refusal = Refusal([&] { LoadPictureBytes(picture, c.bytes, kWhite); });
    if (c.message.empty()) {
      EXPECT_EQ(refusal, "loaded");
      EXPECT_EQ(picture.GetPixel(0, 0), kBlack);
      continue;
    }
    EXPECT_EQ(refusal, c.message);
    EXPECT_EQ(picture.GetWidth(), 3);
    EXPECT_EQ(picture.GetHeight(), 2);
    EXPECT_EQ(picture.GetPixel(2, 0), 0x0000FFu);
  }
}

TEST(LoadPictureFile, NamesTheFileBeforeTheSize) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "wide.png";
  {
    const Bytes png = BlackPng(8193, 1);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                static_cast<std::streamsize>(png.size()));
  }
  Picture picture = SmallPicture();
  EXPECT_EQ(Refusal([&] { LoadPictureFile(picture, path, kWhite); }),
            "wide.png: The picture is 8193 x 1 pixels; the largest is 8192 x 8192");
  EXPECT_EQ(picture.GetWidth(), 3);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tessaline
