/*
 * Paints a raised patch of one colour and reports mouse presses on it as signals.
 */
#include "ui/swatch_panel.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/qt_color.h"

namespace tessaline {

SwatchPanel::SwatchPanel(QWidget* parent, ColorValue color) : QFrame(parent), color_(color) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setFocusPolicy(Qt::NoFocus);
}

void SwatchPanel::SetColor(ColorValue color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void SwatchPanel::paintEvent(QPaintEvent* event) {
  {
    // This painter must end before QFrame opens its own on the same widget.
    QPainter painter(this);
    painter.fillRect(contentsRect(), ToQColor(color_));
  }
  QFrame::paintEvent(event);  // the bevel
}

void SwatchPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit Pressed(event->button());
}

void SwatchPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
  // Qt sends a double click's second press here, so a left one gives Pressed, DoubleClicked,
  // Pressed.
  emit Pressed(event->button());
}

}  // namespace tessaline
