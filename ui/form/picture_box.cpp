#include "ui/form/picture_box.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace tessaline {

PictureBox::PictureBox(QWidget* parent) : QScrollArea(parent) {}

void PictureBox::SetFocusShown(bool shown) {
  if (shown == focusShown_) return;
  focusShown_ = shown;
  update();
}

bool PictureBox::event(QEvent* event) {
  const bool handled = QScrollArea::event(event);
  if (event->type() != QEvent::Paint || !focusShown_) return handled;
  // Over the frame the style drew, within its width: the viewport and the
  // scroll bars lie inside it and keep their places.
  const int width = std::max(frameWidth(), 1);
  QPainter painter(this);
  const QColor highlight = palette().color(QPalette::Highlight);
  const QRect r = rect();
  painter.fillRect(QRect(r.left(), r.top(), r.width(), width), highlight);
  painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), highlight);
  painter.fillRect(QRect(r.left(), r.top(), width, r.height()), highlight);
  painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), highlight);
  return handled;
}

}  // namespace tessaline
