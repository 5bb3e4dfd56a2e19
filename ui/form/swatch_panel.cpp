/*
 * Paints a stored colour inside a bevel and turns mouse presses and a few keys into the same
 * Pressed signal; painting reads the colour and the focus afresh, so a change to either must call
 * update().
 */
#include "ui/form/swatch_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/qt_color.h"

namespace tessaline {

SwatchPanel::SwatchPanel(QWidget* parent, ColorValue color) : QFrame(parent), color_(color) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setFocusPolicy(Qt::TabFocus);
}

void SwatchPanel::SetColor(ColorValue color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit ColorChanged();
}

void SwatchPanel::paintEvent(QPaintEvent* event) {
  {
    // This painter has to end before the base class paints, since a widget takes one active
    // painter at a time.
    QPainter painter(this);
    painter.fillRect(contentsRect(), ToQColor(color_));
  }
  QFrame::paintEvent(event);  // the bevel
  if (hasFocus()) {
    // A dotted frame just inside the bevel, in black and white so that it
    // shows on any colour.
    QPainter painter(this);
    // drawRect with a 1-pixel pen covers one pixel more than the width and height, hence the -2:
    // in a 24 by 24 swatch the contents run from 1 to 22 and the frame from 2 to 21.
    const QRect r = contentsRect().adjusted(1, 1, -2, -2);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(r);
  }
}

void SwatchPanel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Enter on the keypad carries KeypadModifier, which would otherwise fail the test for no
  // modifiers.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    event->accept();
    emit Pressed(Qt::LeftButton);
  } else if ((key == Qt::Key_F10 && modifiers == Qt::ShiftModifier) || key == Qt::Key_Menu) {
    event->accept();
    emit Pressed(Qt::RightButton);
  } else {
    QFrame::keyPressEvent(event);
  }
}

void SwatchPanel::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  update();
}

void SwatchPanel::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  update();
}

void SwatchPanel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  emit Pressed(event->button());
}

void SwatchPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::LeftButton) emit DoubleClicked();
  emit Pressed(event->button());
}

}  // namespace tessaline
