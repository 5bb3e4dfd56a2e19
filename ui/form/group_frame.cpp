/*
 * Paints a group box as two offset outlines and then clears a gap in the top line for the caption.
 */
#include "ui/form/group_frame.h"

#include <QPainter>

namespace tessaline {

void GroupFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics fm(font());
  const int top = fm.height() / 2;
  const int w = width();
  const int h = height();
  // Etched: a dark line with a light one beside it.
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(0, top, w - 2, h - top - 2);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(1, top + 1, w - 2, h - top - 2);
  if (title().isEmpty()) return;
  // The 4 extra pixels leave 2 on each side of the centred text, where the fill hides the frame
  // line.
  const QRect caption(6, 0, fm.horizontalAdvance(title()) + 4, fm.height());
  painter.fillRect(caption, palette().window());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter, title());
}

}  // namespace tessaline
