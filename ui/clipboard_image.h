#pragma once
// The picture on the clipboard, as "Get Picture From Clipboard" takes it.
//
// Qt hands the clipboard's picture over as a QImage, whatever image format
// its owner offered. The window reads it through a ClipboardImageReader so
// that tests can hand it a picture in place of the system clipboard, and
// turns it into the plain bitmap the Picture loads (core knows no Qt).

#include <QImage>
#include <functional>
#include <optional>

#include "core/picture_loading.h"

namespace tessaline {

// The clipboard's picture; a null image when it holds none.
using ClipboardImageReader = std::function<QImage()>;

// The system clipboard's picture (QClipboard::image).
QImage ImageOnClipboard();

// The image as LoadFromClipboardFormat takes it: every pixel's own colour
// (a premultiplied image is taken back to straight colours first), except
// that in an image with an alpha channel the pixels with alpha below 128
// are transparent and take `transparentColor`. Empty for a null image, so
// that the load refuses it as an unsupported format. An image larger than
// the Picture may be fails as a size change does, before anything is
// allocated for it.
std::optional<ClipboardBitmap> ToClipboardBitmap(const QImage& image, ColorValue transparentColor);

}  // namespace tessaline
