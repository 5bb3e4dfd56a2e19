// The BMP reader on any bytes, through LoadFromMemory into a Picture.
//
// A load that succeeds leaves width x height pixels (or nothing for an empty
// input), every one a plain 24-bit colour, keeps BrushColor and gives one
// notice for the whole grid. A load that fails says one of the reader's
// messages and leaves the Picture exactly as it was, without a notice.
//
// The input is a BMP file as it stands, so the seed corpus is plain files;
// the input's length picks which Picture the load starts from.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/failure.h"
#include "core/picture.h"
#include "core/picture_loading.h"
#include "fuzz/fuzz_support.h"

namespace tessaline::fuzz {
namespace {

void StartPicture(Picture& picture, std::size_t pick) {
  switch (pick % 3) {
    case 0:
      break;  // empty
    case 1:
      picture.SetBrushColor(0x123456);
      picture.SetWidth(3);
      picture.SetHeight(2);
      picture.SetPixel(2, 1, 0xABCDEF);
      break;
    default:
      picture.SetWidth(1);
      picture.SetHeight(1);
      picture.SetBrushColor(0x80000005);  // a system colour: kept as it is
      break;
  }
}

bool IsReaderMessage(std::string_view message) {
  return message == "Stream read error" || message == "Bitmap image is not valid" ||
         message == "Out of system resources";
}

}  // namespace
}  // namespace tessaline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  using namespace tessaline::fuzz;

  Picture picture;
  StartPicture(picture, size);
  const ColorValue brush = picture.BrushColor();
  int notices = 0;
  PictureChange lastNotice;
  picture.SetChangeListener([&](const PictureChange& change) {
    ++notices;
    lastNotice = change;
  });

  const std::vector<ColorValue> before(picture.Pixels().begin(), picture.Pixels().end());
  const std::int32_t width = picture.GetWidth();
  const std::int32_t height = picture.GetHeight();

  try {
    LoadFromMemory(picture, std::span(data, size));
  } catch (const Failure& failure) {
    FUZZ_CHECK(IsReaderMessage(failure.what()));
    FUZZ_CHECK(notices == 0);
    FUZZ_CHECK(picture.GetWidth() == width && picture.GetHeight() == height);
    FUZZ_CHECK(picture.BrushColor() == brush);
    FUZZ_CHECK(std::equal(before.begin(), before.end(), picture.Pixels().begin(), picture.Pixels().end()));
    return 0;
  }

  const std::int32_t w = picture.GetWidth();
  const std::int32_t h = picture.GetHeight();
  FUZZ_CHECK(w >= 0 && h >= 0 && w <= Picture::kMaxSide && h <= Picture::kMaxSide);
  FUZZ_CHECK((w == 0) == (h == 0));
  FUZZ_CHECK(size != 0 || w == 0);
  FUZZ_CHECK(picture.Pixels().size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  FUZZ_CHECK(picture.BrushColor() == brush);
  FUZZ_CHECK(notices == 1);
  FUZZ_CHECK((lastNotice.rect == PixelRect{0, 0, w, h}));
  FUZZ_CHECK(lastNotice.resized == (w != width || h != height));
  for (const ColorValue c : picture.Pixels()) FUZZ_CHECK((c & ~kRgbMask) == 0);
  return 0;
}
