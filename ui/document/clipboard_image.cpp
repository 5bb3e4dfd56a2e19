#include "ui/document/clipboard_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QLatin1StringView>
#include <QMimeData>
#include <QRgb>
#include <algorithm>
#include <cstdint>
#include <new>
#include <span>

#include "core/color.h"
#include "core/failure.h"
#include "core/picture.h"
#include "core/size_text.h"
#include "statements/image_files.h"

namespace tessaline {
namespace {

// Images in other formats are converted a strip of rows at a time, so the
// conversion never needs a second copy of the whole image.
constexpr int kStripRows = 64;

// Qt decodes a picture another program put on the clipboard under its image
// allocation limit (128 MB by default), which would refuse pictures the
// Picture can hold: 8192 x 8192 pixels at 32 bits take 256 MB. While the
// clipboard is read the limit is raised to that much and no further, so a
// larger image is still refused by its header, before it is decoded.
constexpr int kDecodeLimitMb =
    static_cast<int>((std::int64_t{Picture::kMaxSide} * Picture::kMaxSide * 4) >> 20);

class DecodeLimitScope {
 public:
  DecodeLimitScope() : previous_(QImageReader::allocationLimit()) {
    if (previous_ != 0 && previous_ < kDecodeLimitMb) QImageReader::setAllocationLimit(kDecodeLimitMb);
  }
  ~DecodeLimitScope() { QImageReader::setAllocationLimit(previous_); }
  DecodeLimitScope(const DecodeLimitScope&) = delete;
  DecodeLimitScope& operator=(const DecodeLimitScope&) = delete;

 private:
  int previous_;
};

bool ReadDirectly(QImage::Format format) {
  // 0xAARRGGBB words with straight (not premultiplied) colours.
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

}  // namespace

ClipboardPicture PictureInMimeData(const QMimeData* data) {
  ClipboardPicture picture;
  if (data == nullptr) return picture;
  for (const char* format : {kClipboardPng, kClipboardBmp}) {
    const QLatin1StringView name(format);
    if (!data->hasFormat(name)) continue;
    picture.fileBytes = data->data(name);
    // An owner that names a format and then hands over nothing may still
    // give the picture some other way.
    if (!picture.fileBytes.isEmpty()) return picture;
  }
  if (data->hasImage()) picture.image = qvariant_cast<QImage>(data->imageData());
  return picture;
}

ClipboardPicture ImageOnClipboard() {
  const DecodeLimitScope limit;
  return PictureInMimeData(QGuiApplication::clipboard()->mimeData());
}

void LoadClipboardPicture(Picture& picture, const ClipboardPicture& offered, ColorValue transparentColor) {
  if (!offered.fileBytes.isEmpty()) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(offered.fileBytes.constData()),
                          static_cast<std::size_t>(offered.fileBytes.size()));
    LoadPictureBytes(picture, bytes, transparentColor);
    return;
  }
  // The image and its converted copy are dropped once the Picture has taken
  // the pixels.
  const std::optional<ClipboardBitmap> bitmap = ToClipboardBitmap(offered.image, transparentColor);
  LoadFromClipboardFormat(picture, kCfBitmap, bitmap ? &*bitmap : nullptr);
}

std::optional<ClipboardBitmap> ToClipboardBitmap(const QImage& image, ColorValue transparentColor) {
  if (image.isNull()) return std::nullopt;
  const int width = image.width();
  const int height = image.height();
  // The bound first: nothing of the image's size is allocated beyond it.
  if (width > Picture::kMaxSide || height > Picture::kMaxSide) throw Failure(PictureIsTooLargeText(width, height));

  ClipboardBitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  try {
    bitmap.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    throw OutOfResources();
  }

  const bool direct = ReadDirectly(image.format());
  // Alpha below 128 is transparent, as in a PNG file; an image without an
  // alpha channel is opaque whatever its top bytes hold.
  const int opaqueFrom = image.hasAlphaChannel() ? 128 : 0;
  QImage strip;
  for (int top = 0; top < height; top += kStripRows) {
    const int rows = std::min(kStripRows, height - top);
    const QImage* source = &image;
    int sourceTop = top;
    if (!direct) {
      // To straight ARGB: a premultiplied image gets its own colours back.
      strip = image.copy(0, top, width, rows).convertToFormat(QImage::Format_ARGB32);
      if (strip.isNull()) throw OutOfResources();
      source = &strip;
      sourceTop = 0;
    }
    for (int j = 0; j < rows; ++j) {
      const auto* line = reinterpret_cast<const QRgb*>(source->constScanLine(sourceTop + j));
      ColorValue* out = bitmap.pixels.data() + static_cast<std::size_t>(top + j) * static_cast<std::size_t>(width);
      for (int x = 0; x < width; ++x) {
        const QRgb rgb = line[x];
        if (qAlpha(rgb) < opaqueFrom) {
          out[x] = transparentColor;
          continue;
        }
        out[x] = RgbToColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                            static_cast<std::uint8_t>(qBlue(rgb)));
      }
    }
  }
  return bitmap;
}

}  // namespace tessaline
