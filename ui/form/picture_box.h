#pragma once
// ScrollBox1: the scroll area around the picture's view. While the view
// has the keyboard focus, the area's frame is drawn in the highlight
// colour, so the user sees that the tool keys and Ctrl+Z now go to the
// picture. The frame keeps its width either way: nothing inside moves.

#include <QScrollArea>

namespace tessaline {

class PictureBox : public QScrollArea {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  bool FocusShown() const { return focusShown_; }
  void SetFocusShown(bool shown);

 protected:
  // The area's own paint events (its frame) arrive here; paintEvent is
  // the viewport's.
  bool event(QEvent* event) override;

 private:
  bool focusShown_ = false;
};

}  // namespace tessaline
