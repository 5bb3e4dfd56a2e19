// The BMP reader on any bytes, through LoadFromMemory into a Picture.
//
// A load that succeeds leaves width x height pixels (or nothing for an empty
// input), every one a plain 24-bit colour, keeps BrushColor and gives one
// notice for the whole grid. A load that fails says one of the reader's
// messages and leaves the Picture exactly as it was, without a notice.
//
// The row-at-a-time reader the converter uses (OpenBmpRows) reads the same
// bytes too: it refuses what the load refused, with the same message (or
// gives no rows for run-length data, which it leaves to the load), and
// for an uncompressed file it gives the rows the load put in the Picture.
//
// The input is a BMP file as it stands, so the seed corpus is plain files;
// the input's length picks which Picture the load starts from.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bmp_reader.h"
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

// The rows OpenBmpRows gives for the bytes, or a refusal with the load's
// message; `loaded` is the Picture after the load, `refusal` the load's
// message ("" when it loaded).
void CheckRowReader(std::span<const std::uint8_t> bytes, const Picture& loaded, const std::string& refusal) {
  std::unique_ptr<PictureRows> rows;
  try {
    rows = OpenBmpRows(bytes, TransparentMarker);
  } catch (const Failure& failure) {
    FUZZ_CHECK(!refusal.empty() && failure.what() == refusal);
    return;
  }
  if (!rows) return;  // empty, or run-length data: the load's business alone
  FUZZ_CHECK(refusal.empty());
  FUZZ_CHECK(rows->Width() == loaded.GetWidth() && rows->Height() == loaded.GetHeight());
  FUZZ_CHECK(rows->TransparentColor() == TransparentMarker);
  const std::size_t width = static_cast<std::size_t>(rows->Width());
  std::size_t y = 0;
  rows->ForEachRow([&](const ColorValue* row) {
    FUZZ_CHECK(std::equal(row, row + width, loaded.Pixels().begin() + y * width));
    ++y;
    return true;
  });
  FUZZ_CHECK(y == static_cast<std::size_t>(rows->Height()));
  // Stopped after the first row, a second reading starts at the top again.
  if (y > 1) {
    y = 0;
    rows->ForEachRow([&](const ColorValue* row) {
      FUZZ_CHECK(std::equal(row, row + width, loaded.Pixels().begin()));
      ++y;
      return false;
    });
    FUZZ_CHECK(y == 1);
  }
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

  const std::span<const std::uint8_t> bytes(data, size);
  try {
    LoadFromMemory(picture, bytes);
  } catch (const Failure& failure) {
    FUZZ_CHECK(IsReaderMessage(failure.what()));
    CheckRowReader(bytes, picture, failure.what());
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
  CheckRowReader(bytes, picture, "");
  return 0;
}
