// Size and zoom: TrackBar1Change, the only code that resizes the Picture.

#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <cstdint>
#include <limits>

#include "core/failure.h"
#include "core/int_text.h"
#include "ui/image_view.h"
#include "ui/main_window.h"

namespace tessaline {
namespace {

std::int32_t BoxValue(const QLineEdit* box) {
  const std::string text = box->text().toStdString();
  const auto value = TextToInt(text);
  if (!value) throw Failure("'" + text + "' is not a valid integer value");
  return *value;
}

// One side of the view: picture side times zoom as a 32-bit product. A
// product that overflows, or one larger than a widget may be, fails.
int ViewSide(std::int32_t pictureSide, std::int32_t zoom) {
  const std::int64_t side = std::int64_t{pictureSide} * zoom;
  if (side < std::numeric_limits<std::int32_t>::min() || side > std::numeric_limits<std::int32_t>::max() ||
      side > QWIDGETSIZE_MAX) {
    throw OutOfResources();
  }
  // A negative side is handed on as it stands; the widget takes it as 0.
  return static_cast<int>(side);
}

}  // namespace

int TForm1::Zoom() const { return TrackBar1->value(); }

void TForm1::TrackBar1Change() {
  if (importing_) return;
  // Every failure ends the handler silently; the steps already done stay
  // done (a good width with a bad height changes PicWidth alone).
  try {
    PicWidth = BoxValue(Edit2);
    PicHeight = BoxValue(Edit1);
    const int zoom = Zoom();
    const int viewWidth = ViewSide(PicWidth, zoom);
    const int viewHeight = ViewSide(PicHeight, zoom);
    // The scroll box keeps the view at (0, 0) of the area it scrolls.
    Image1->resize(std::max(viewWidth, 0), std::max(viewHeight, 0));
    Picture& picture = Image1->GetPicture();
    picture.SetWidth(PicWidth);
    picture.SetHeight(PicHeight);
  } catch (...) {
  }
}

}  // namespace tessaline
