#pragma once
// Image > Canvas Size: the new width and height, and where the old picture
// stays (an anchor of nine places, shown as a 3 x 3 grid of buttons). The
// window holds a chooser so that tests can answer in place of the dialog.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>


class QButtonGroup;
class QSpinBox;

namespace tessaline {

struct CanvasSizeChoice {
  std::int32_t width = 1;
  std::int32_t height = 1;
  // A core Anchor (core/transforms.h) as its number, 0 to 8, row by row
  // from the top left: the window layout's own Anchor
  // (ui/form/window_layout.h) takes the name in the files that include this
  // one.
  int anchor = 4;
  friend bool operator==(const CanvasSizeChoice&, const CanvasSizeChoice&) = default;
};

// The size and anchor chosen, starting from the picture's size; nothing when
// the user cancelled.
using CanvasSizeChooser =
    std::function<std::optional<CanvasSizeChoice>(QWidget* parent, std::int32_t width, std::int32_t height)>;

std::optional<CanvasSizeChoice> ChooseCanvasSizeWithDialog(QWidget* parent, std::int32_t width, std::int32_t height);

class CanvasSizeDialog : public QDialog {
  Q_OBJECT

 public:
  // Starts at width x height, anchored at the centre.
  CanvasSizeDialog(std::int32_t width, std::int32_t height, QWidget* parent = nullptr);

  CanvasSizeChoice Choice() const;

  QSpinBox* WidthBox = nullptr;
  QSpinBox* HeightBox = nullptr;
  // The anchor buttons, their ids the anchors' numbers.
  QButtonGroup* Anchors = nullptr;
};

}  // namespace tessaline
