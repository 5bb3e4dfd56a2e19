// Painting with the three pens, and Fill.

#include "core/picture.h"
#include "ui/image_view.h"
#include "ui/main_window.h"
#include "ui/view_mapping.h"

namespace tessaline {

void TForm1::Image1MouseDown(Qt::MouseButton button, std::int32_t x, std::int32_t y) {
  const int pen = PenIndexFor(button);
  if (pen < 0) return;
  ActiveButton = pen;  // a second button pressed while one is held takes over
  Image1MouseMove(x, y);
}

void TForm1::Image1MouseMove(std::int32_t x, std::int32_t y) {
  if (ActiveButton == -1) return;
  const std::int32_t zoom = Zoom();
  // Truncating toward zero: up to one zoom step left of or above the view
  // still paints column or row 0.
  GetPicture().SetPixel(ViewToPixel(x, zoom), ViewToPixel(y, zoom), PenColors.at(ActiveButton));
}

void TForm1::Image1MouseUp() {
  // Releasing any button ends painting, even with another still held.
  ActiveButton = -1;
}

void TForm1::Button3Click() {
  Picture& picture = GetPicture();
  // The colour stays the brush, so a later growth adds area in it.
  picture.SetBrushColor(PenColors[0]);
  picture.FillRect(0, 0, PicWidth, PicHeight);
}

}  // namespace tessaline
