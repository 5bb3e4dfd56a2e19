#pragma once
// Counts the paint events a widget gets, so that a benchmark can wait for
// the view to be drawn again after a command.

#include <QEvent>
#include <QObject>
#include <cstdint>

namespace tessaline {

class PaintEvents : public QObject {
 public:
  std::int64_t events = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++events;
    return false;
  }
};

}  // namespace tessaline
