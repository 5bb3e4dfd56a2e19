#pragma once
// Image > Scale: nearest neighbour, by a factor from 1/8 to 8 or to a width
// and height, within the picture's largest side. The window holds a chooser
// so that tests can answer in place of the dialog.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace tessaline {

struct ScaleChoice {
  std::int32_t width = 1;
  std::int32_t height = 1;
  friend bool operator==(const ScaleChoice&, const ScaleChoice&) = default;
};

inline constexpr double kScaleFactorMin = 0.125;
inline constexpr double kScaleFactorMax = 8.0;

// The size a factor gives: each side times the factor, rounded to the
// nearest pixel, at least 1. Sides beyond the bound are given as they are,
// for ScaleProblem to name.
ScaleChoice ScaledSize(std::int32_t width, std::int32_t height, double factor);
// Why the picture cannot take this size; empty when it can.
QString ScaleProblem(const ScaleChoice& size);

// The size chosen, starting from the picture's; nothing when the user
// cancelled.
using ScaleChooser =
    std::function<std::optional<ScaleChoice>(QWidget* parent, std::int32_t width, std::int32_t height)>;

std::optional<ScaleChoice> ChooseScaleWithDialog(QWidget* parent, std::int32_t width, std::int32_t height);

class ScaleDialog : public QDialog {
  Q_OBJECT

 public:
  ScaleDialog(std::int32_t width, std::int32_t height, QWidget* parent = nullptr);

  ScaleChoice Choice() const;

  QRadioButton* ByFactor = nullptr;
  QDoubleSpinBox* Factor = nullptr;
  QRadioButton* BySize = nullptr;
  QSpinBox* WidthBox = nullptr;
  QSpinBox* HeightBox = nullptr;
  // Why OK is disabled, while it is.
  QLabel* Problem = nullptr;
  QDialogButtonBox* Buttons = nullptr;

 private:
  void Update();

  std::int32_t width_;
  std::int32_t height_;
};

}  // namespace tessaline
