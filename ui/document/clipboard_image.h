#pragma once
// The picture on the clipboard, as "Get Picture From Clipboard" takes it.
//
// A program that copies a picture usually offers it in several formats.
// Where one of them is the bytes of a PNG or BMP file, those are taken and
// read by the editor's own decoder exactly as a file of them is (any depth,
// up to the Picture's bound, with the file's messages); Qt's QImage would
// refuse or reduce some of them on the way (large ones, 16-bit ones). Only
// a picture offered in no such format comes through QImage. The window
// reads the clipboard through a ClipboardImageReader so that tests can hand
// it a picture in place of the system clipboard; core knows no Qt, so the
// QImage is turned into the plain bitmap the Picture loads.

#include <QByteArray>
#include <QImage>
#include <functional>
#include <optional>
#include <utility>

#include "core/color.h"
#include "core/picture_loading.h"

class QMimeData;

namespace tessaline {

class Picture;

// What the clipboard offers for a picture: the bytes of a PNG or BMP file,
// or else the image Qt made of it; both empty when it offers no picture.
struct ClipboardPicture {
  ClipboardPicture() = default;
  // Implicit: a reader that has only an image (a test's) hands it over as
  // it is.
  ClipboardPicture(QImage offered) : image(std::move(offered)) {}

  QByteArray fileBytes;
  QImage image;  // null whenever fileBytes are given
};

// The clipboard's picture.
using ClipboardImageReader = std::function<ClipboardPicture()>;

// The encoded formats taken from the clipboard, in order of preference.
inline constexpr const char* kClipboardPng = "image/png";
inline constexpr const char* kClipboardBmp = "image/bmp";

// The picture in `data` (none for a null pointer): its PNG or BMP bytes
// when it holds them, else its image. Fetching the image asks the owner
// for a picture Qt decodes, so it is done only when no bytes are offered.
ClipboardPicture PictureInMimeData(const QMimeData* data);

// The system clipboard's picture (PictureInMimeData of QClipboard's data).
ClipboardPicture ImageOnClipboard();

// The Picture becomes the clipboard's picture: its file bytes as
// LoadPictureBytes reads them, or its image as ToClipboardBitmap turns it
// into a bitmap. Fails with "Unsupported clipboard format" when it holds
// neither, and with the size ("The picture is W x H pixels; the largest is
// 8192 x 8192") for one too large, whichever way it came. On a failure the
// Picture is unchanged.
void LoadClipboardPicture(Picture& picture, const ClipboardPicture& offered, ColorValue transparentColor);

// The image as LoadFromClipboardFormat takes it: every pixel's own colour
// (a premultiplied image is taken back to straight colours first), except
// that in an image with an alpha channel the pixels with alpha below 128
// are transparent and take `transparentColor`. Empty for a null image, so
// that the load refuses it as an unsupported format. An image larger than
// the Picture may be fails with its size, before anything is allocated for
// it.
std::optional<ClipboardBitmap> ToClipboardBitmap(const QImage& image, ColorValue transparentColor);

}  // namespace tessaline
