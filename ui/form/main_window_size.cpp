// Size and zoom: TrackBar1Change, the only code that resizes the Picture,
// and the size boxes' typing runs and problems.

#include <QLineEdit>
#include <QSlider>
#include <QWidget>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/failure.h"
#include "core/int_text.h"
#include "core/picture.h"
#include "core/size_text.h"
#include "ui/document/edit_history.h"
#include "ui/form/main_window.h"
#include "ui/widgets/image_view.h"

namespace tessaline {
namespace {

std::int32_t BoxValue(const QLineEdit* box) {
  const std::string text = box->text().toStdString();
  const auto value = TextToInt(text);
  if (!value) throw Failure("'" + text + "' is not a valid integer value");
  return *value;
}

// One side of the view: picture side times zoom as a 32-bit product. A
// product that overflows, or one larger than a widget may be, fails.
int ViewSide(std::int32_t pictureSide, std::int32_t zoom) {
  const std::int64_t side = std::int64_t{pictureSide} * zoom;
  if (side < std::numeric_limits<std::int32_t>::min() || side > std::numeric_limits<std::int32_t>::max() ||
      side > QWIDGETSIZE_MAX) {
    throw OutOfResources();
  }
  // A negative side is handed on as it stands; the widget takes it as 0.
  return static_cast<int>(side);
}

// A box holding no size: framed in red, whatever the style draws.
const QString kProblemFrame = QStringLiteral("QLineEdit { border: 2px solid rgb(255, 0, 0); }");

}  // namespace

int TForm1::Zoom() const { return TrackBar1->value(); }

void TForm1::TrackBar1Change() {
  if (importing_) return;
  // Every failure ends the handler silently; the steps already done stay
  // done (a good width with a bad height changes PicWidth alone).
  try {
    PicWidth = BoxValue(Edit2);
    PicHeight = BoxValue(Edit1);
    const int zoom = Zoom();
    const int viewWidth = ViewSide(PicWidth, zoom);
    const int viewHeight = ViewSide(PicHeight, zoom);
    // The scroll box keeps the view at (0, 0) of the area it scrolls.
    Image1->resize(std::max(viewWidth, 0), std::max(viewHeight, 0));
    Picture& picture = Image1->GetPicture();
    picture.SetWidth(PicWidth);
    picture.SetHeight(PicHeight);
  } catch (...) {
  }
}

void TForm1::SizeBoxChanged(SizeSide side, const QString& stepText, int merge) {
  ShowSizeProblems();
  const StepScope step(History, stepText, merge);
  // Typing "1024" over "16" passes through "1": from the run's start, the
  // later sizes get the columns back that "1" cropped. A text the change
  // cannot take leaves the picture at its last good size instead.
  if (History->Continuing() && !importing_ && SizeChangeReaches(side)) {
    // Both boxes within the bound: the run's first state goes straight to
    // the size the change below sets. Otherwise the change stops part way,
    // and the run goes back to its first state in full before it.
    const auto width = TextToInt(Edit2->text().toStdString());
    const auto height = TextToInt(Edit1->text().toStdString());
    if (SizeChangeReaches(SizeSide::kHeight)) {
      History->RevertOpenStep(*width, *height);
    } else {
      History->RevertOpenStep();
    }
  }
  TrackBar1Change();
}

bool TForm1::SizeChangeReaches(SizeSide side) const {
  const auto width = TextToInt(Edit2->text().toStdString());
  const auto height = TextToInt(Edit1->text().toStdString());
  if (!width || !height) return false;
  try {
    ViewSide(*width, Zoom());
    ViewSide(*height, Zoom());
  } catch (const Failure&) {
    return false;
  }
  const auto fits = [](std::int32_t side) { return side >= 0 && side <= Picture::kMaxSide; };
  return fits(*width) && (side == SizeSide::kWidth || fits(*height));
}

QString TForm1::SizeProblem() const { return sizeProblem_; }

void TForm1::ShowSizeProblems() {
  QString first;
  for (const auto& [box, side] : {std::pair{Edit2, SizeSide::kWidth}, std::pair{Edit1, SizeSide::kHeight}}) {
    const auto problem = SizeTextProblem(box->text().toStdString(), side);
    const QString text = problem ? QString::fromStdString(*problem) : QString();
    const QString frame = problem ? kProblemFrame : QString();
    if (box->styleSheet() != frame) box->setStyleSheet(frame);
    box->setToolTip(problem ? text : SizeBoxToolTip(side));
    if (first.isEmpty()) first = text;
  }
  if (first == sizeProblem_) return;
  sizeProblem_ = first;
  emit SizeProblemChanged(sizeProblem_);
}

}  // namespace tessaline
