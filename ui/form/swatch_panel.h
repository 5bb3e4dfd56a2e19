#pragma once
// A colour swatch: a small panel with a raised one-pixel bevel and no
// caption that shows one ColorValue, the swatch's only copy of its colour.
//
// A press of any mouse button emits Pressed. A left double-click emits
// DoubleClicked and then Pressed again, so that the second press of the
// double-click still reaches the press handler after whatever the
// double-click did; a double-click of another button is just a second press.
//
// From the keyboard, a swatch is reached with Tab (a click leaves the focus
// where it was, on the picture say); Space or Enter then presses it as the
// left button does, Shift+F10 or the Menu key as the right button does.

#include <QFrame>

#include "core/color.h"

namespace tessaline {

class SwatchPanel : public QFrame {
  Q_OBJECT

 public:
  explicit SwatchPanel(QWidget* parent = nullptr, ColorValue color = kBlack);

  ColorValue Color() const { return color_; }
  void SetColor(ColorValue color);

 signals:
  void Pressed(Qt::MouseButton button);
  void DoubleClicked();
  void ColorChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ColorValue color_;
};

}  // namespace tessaline
