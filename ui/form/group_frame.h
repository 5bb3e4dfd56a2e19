#pragma once
// A group box drawn the classic way: an etched frame whose top line runs
// through the middle of the caption. The layout places the group boxes'
// controls from 13 pixels down, just below such a caption; the styles that
// draw the caption above the frame would run the frame through them.

#include <QGroupBox>

namespace tessaline {

class GroupFrame : public QGroupBox {
  Q_OBJECT

 public:
  GroupFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tessaline
