#include "ui/tools/selection_tool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QPen>
#include <QScrollArea>
#include <QWidget>
#include <cstring>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "core/selection.h"
#include "core/tile_grid.h"
#include "statements/image_files.h"
#include "statements/importing_scope.h"
#include "ui/dialogs/failure_report.h"
#include "ui/document/clipboard_image.h"
#include "ui/document/edit_history.h"
#include "ui/form/main_window.h"
#include "ui/widgets/image_view.h"

namespace tessaline {

// The marching ants: a white line with black dashes running along it, a
// screen pixel wide whatever the zoom, on the selection's edge pixels.
// A child of the view the size of the view that takes no mouse; it paints
// only the frame, and only while there is one.
class SelectionFrame : public QWidget {
 public:
  static constexpr int kDash = 4;

  explicit SelectionFrame(QWidget* view) : QWidget(view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(view->rect());
    hide();
  }

  void SetFrame(const QRect& frame) {
    if (frame == frame_) return;
    update(Border(frame_));
    frame_ = frame;
    update(Border(frame_));
    setVisible(!frame_.isEmpty());
  }

  // The dashes move on a step.
  void March() {
    phase_ = (phase_ + 1) % (2 * kDash);
    update(Border(frame_));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (frame_.isEmpty()) return;
    QPainter painter(this);
    const QRect edge = frame_.adjusted(0, 0, -1, -1);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(edge);
    QPen dashes(Qt::black, 0, Qt::CustomDashLine);
    dashes.setDashPattern({qreal(kDash), qreal(kDash)});
    dashes.setDashOffset(phase_);
    painter.setPen(dashes);
    painter.drawRect(edge);
  }

 private:
  static QRegion Border(const QRect& frame) {
    if (frame.isEmpty()) return QRegion();
    return QRegion(frame).subtracted(QRegion(frame.adjusted(1, 1, -1, -1)));
  }

  QRect frame_;
  int phase_ = 0;
};

namespace {

// The time between two steps of the marching ants.
constexpr int kAntsMilliseconds = 150;

// Floor division: a drag past the left or top edge of the view goes on
// moving the pixels there.
std::int32_t FloorDiv(std::int32_t v, std::int32_t zoom) { return v >= 0 ? v / zoom : -((-v + zoom - 1) / zoom); }

}  // namespace

SelectionTool::SelectionTool(TForm1& form) : QObject(&form), form_(form) {
  frame_ = new SelectionFrame(form_.Image1);
  form_.Image1->installEventFilter(this);
  ants_.setInterval(kAntsMilliseconds);
  connect(&ants_, &QTimer::timeout, this, [this] { frame_->March(); });
  connect(form_.History, &EditHistory::Changed, this, [this] {
    if (rendering_) {
      inPicture_ = true;
    } else {
      OtherStep();
    }
  });
  // The zoom resizes the view: the frame follows.
  connect(this, &SelectionTool::Changed, this, [this] { Update(); });
}

bool SelectionTool::HasSelection() const { return floating_.has_value() || !rect_.IsEmpty(); }

PixelRect SelectionTool::Rect() const {
  if (!floating_) return rect_;
  return RectAt(PixelRect{0, 0, floating_->pixels.GetWidth(), floating_->pixels.GetHeight()}, floating_->at);
}

PixelPoint SelectionTool::PixelAt(int viewX, int viewY) const {
  const std::int32_t zoom = form_.Zoom();
  return PixelPoint{FloorDiv(viewX, zoom), FloorDiv(viewY, zoom)};
}

void SelectionTool::SetRect(const PixelRect& rect) {
  const Picture& picture = form_.GetPicture();
  width_ = picture.GetWidth();
  height_ = picture.GetHeight();
  rect_ = ClipToPicture(rect, width_, height_);
  emit Changed();
}

void SelectionTool::Press(Qt::MouseButton button, int viewX, int viewY, Qt::KeyboardModifiers modifiers) {
  if (button != Qt::LeftButton) return;
  const PixelPoint at = PixelAt(viewX, viewY);
  dragStart_ = at;
  dragged_ = false;
  if (modifiers & Qt::ShiftModifier) {
    SelectTileAt(at);
    return;
  }
  if (HasSelection() && RectContains(Rect(), at)) {
    if (modifiers & Qt::ControlModifier) {
      // A copy of what floats is a stamp: the floating pixels land, and a
      // copy of them goes on.
      Drop();
      Lift(tr("Copy Selection"), true);
    } else if (!floating_) {
      Lift(tr("Move Selection"), false);
    }
    if (!floating_) return;
    drag_ = Drag::kMoving;
    floatStart_ = floating_->at;
    return;
  }
  Drop();
  drag_ = Drag::kSelecting;
  SetRect(RectBetween(at, at));
}

void SelectionTool::SelectTileAt(PixelPoint at) {
  Drop();
  drag_ = Drag::kNone;
  const Picture& picture = form_.GetPicture();
  const TileGrid grid(form_.Image1->Options().tiles, picture.GetWidth(), picture.GetHeight());
  const std::optional<std::int64_t> tile = grid.TileAt(at.x, at.y);
  if (tile) {
    SetRect(*grid.Rect(*tile));
  } else {
    Deselect();  // a gap, the margin or a partial tile
  }
}

void SelectionTool::Move(int viewX, int viewY) {
  if (drag_ == Drag::kNone) return;
  const PixelPoint at = PixelAt(viewX, viewY);
  if (!(at == dragStart_)) dragged_ = true;
  if (drag_ == Drag::kSelecting) {
    SetRect(RectBetween(dragStart_, at));
    return;
  }
  if (floating_ && PlaceAt(PixelPoint{floatStart_.x + (at.x - dragStart_.x), floatStart_.y + (at.y - dragStart_.y)}))
    Render();
}

bool SelectionTool::PlaceAt(PixelPoint to) {
  const Picture& picture = form_.GetPicture();
  const PixelPoint kept = KeepOverlapping(to, floating_->pixels.GetWidth(), floating_->pixels.GetHeight(),
                                          picture.GetWidth(), picture.GetHeight());
  if (kept == floating_->at) return false;
  floating_->centreX2 += 2 * (std::int64_t{kept.x} - floating_->at.x);
  floating_->centreY2 += 2 * (std::int64_t{kept.y} - floating_->at.y);
  floating_->at = kept;
  return true;
}

void SelectionTool::Release() {
  // A click that dragged out nothing selects nothing.
  if (drag_ == Drag::kSelecting && !dragged_) Deselect();
  drag_ = Drag::kNone;
}

void SelectionTool::SelectAll() {
  Drop();
  SetRect(PixelRect{0, 0, form_.GetPicture().GetWidth(), form_.GetPicture().GetHeight()});
}

void SelectionTool::Deselect() {
  Drop();
  rect_ = PixelRect{};
  emit Changed();
}

void SelectionTool::Drop() {
  if (!floating_) return;
  const PixelRect landed = Rect();
  floating_.reset();
  inPicture_ = false;
  drag_ = Drag::kNone;
  form_.History->EndMerge(kSelectionMerge);
  SetRect(landed);
}

void SelectionTool::Forget() {
  floating_.reset();
  inPicture_ = false;
  drag_ = Drag::kNone;
  rect_ = PixelRect{};
  form_.History->EndMerge(kSelectionMerge);
  emit Changed();
}

void SelectionTool::OtherStep() {
  if (!HasSelection()) return;
  // What floats has landed with the step: the picture shows it already.
  const PixelRect shown = Rect();
  floating_.reset();
  inPicture_ = false;
  drag_ = Drag::kNone;
  const Picture& picture = form_.GetPicture();
  if (picture.GetWidth() != width_ || picture.GetHeight() != height_) {
    rect_ = PixelRect{};  // the selection was of another picture
    emit Changed();
    return;
  }
  SetRect(shown);
}

void SelectionTool::MoveBy(PixelPoint delta) {
  if (!HasSelection()) return;
  if (!floating_) Lift(tr("Move Selection"), false);
  if (floating_ && PlaceAt(PixelPoint{floating_->at.x + delta.x, floating_->at.y + delta.y})) Render();
}

void SelectionTool::Lift(const QString& stepName, bool copy) {
  const Picture& picture = form_.GetPicture();
  const PixelRect area = ClipToPicture(rect_, picture.GetWidth(), picture.GetHeight());
  if (area.IsEmpty()) return;
  StartFloating(Floating{CopyArea(picture, area), PixelPoint{area.left, area.top}, copy ? PixelRect{} : area},
                stepName);
}

void SelectionTool::StartFloating(Floating floating, const QString& stepName) {
  const Picture& picture = form_.GetPicture();
  width_ = picture.GetWidth();
  height_ = picture.GetHeight();
  floating_ = std::move(floating);
  const PixelRect placed = Rect();
  floating_->centreX2 = std::int64_t{placed.left} + placed.right;
  floating_->centreY2 = std::int64_t{placed.top} + placed.bottom;
  rect_ = PixelRect{};
  stepName_ = stepName;
  inPicture_ = false;
  // A step of its own, not the end of the last float's.
  form_.History->EndMerge(kSelectionMerge);
  Render();
}

void SelectionTool::Render() {
  if (!floating_) return;
  Picture& picture = form_.GetPicture();
  rendering_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{rendering_};
  {
    const StepScope step(form_.History, stepName_, kSelectionMerge);
    if (form_.History->Continuing()) {
      form_.History->RevertOpenStep();
    } else if (inPicture_) {
      // A step not of this tool came between without changing a pixel (a
      // zoom): what shows has landed, and moving on takes it from there.
      floating_->origin = ClipToPicture(Rect(), picture.GetWidth(), picture.GetHeight());
    }
    inPicture_ = false;
    if (!floating_->origin.IsEmpty()) FillArea(picture, floating_->origin, form_.TransparentColor());
    PasteAt(picture, floating_->pixels, floating_->at);
  }
  emit Changed();
}

std::optional<Picture> SelectionTool::SelectedPicture() const {
  if (!HasSelection()) return std::nullopt;
  const Picture& picture = form_.Image1->GetPicture();
  Picture area = CopyArea(picture, Rect());
  if (area.IsEmpty()) return std::nullopt;
  return area;
}

void SelectionTool::Copy() const {
  const std::optional<Picture> area = SelectedPicture();
  if (!area) return;
  const ColorValue transparent = form_.TransparentColor();
  // The PNG first: encoding may fail, and the clipboard then keeps what it
  // held.
  const std::vector<std::uint8_t> png = EncodePng(*area, transparent);
  const std::vector<std::uint8_t> rgba = RgbaBytes(*area, transparent);
  QImage image(area->GetWidth(), area->GetHeight(), QImage::Format_RGBA8888);
  if (image.isNull()) throw OutOfResources();
  const std::size_t rowBytes = static_cast<std::size_t>(area->GetWidth()) * 4;
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(image.scanLine(y), rgba.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
  }
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kClipboardPng),
                QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size())));
  data->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes it
}

void SelectionTool::Cut() {
  if (!HasSelection()) return;
  Copy();
  Drop();
  const StepScope step(form_.History, tr("Cut"));
  FillArea(form_.GetPicture(), rect_, form_.TransparentColor());
}

void SelectionTool::DeleteSelected() {
  if (!HasSelection()) return;
  Drop();
  const StepScope step(form_.History, tr("Delete"));
  FillArea(form_.GetPicture(), rect_, form_.TransparentColor());
}

void SelectionTool::Paste() {
  // Read in full before anything changes: a clipboard without a picture,
  // or with one too large, leaves the picture and the selection as they
  // are.
  Picture pasted;
  LoadClipboardPicture(pasted, form_.ClipboardImage(), form_.TransparentColor());
  if (pasted.IsEmpty()) return;
  Drop();
  const Picture& picture = form_.GetPicture();
  // The top-left picture pixel in sight.
  const QPoint corner = form_.Image1->mapFrom(form_.ScrollBox1->viewport(), QPoint(0, 0));
  const PixelPoint seen = PixelAt(std::max(corner.x(), 0), std::max(corner.y(), 0));
  const PixelPoint at{std::clamp(seen.x, 0, std::max(picture.GetWidth() - 1, 0)),
                      std::clamp(seen.y, 0, std::max(picture.GetHeight() - 1, 0))};
  StartFloating(Floating{std::move(pasted), at, PixelRect{}}, tr("Paste"));
}

void SelectionTool::CropToSelection() {
  if (!HasSelection()) return;
  Drop();
  Picture& picture = form_.GetPicture();
  const Picture area = CopyArea(picture, rect_);
  if (area.IsEmpty()) return;
  {
    const StepScope step(form_.History, tr("Crop to Selection"));
    {
      ImportingScope importing(form_);
      picture.Replace(area.GetWidth(), area.GetHeight(),
                      std::vector<ColorValue>(area.Pixels().begin(), area.Pixels().end()));
    }
    form_.MatchSizeToPicture();
  }
  Forget();
}

bool SelectionTool::ApplyToSelection(const QString& stepName, const std::function<void(Picture& floating)>& op) {
  if (!HasSelection()) return false;
  if (!floating_) {
    // Lifted without drawing yet: the change and the lift are one step.
    const Picture& picture = form_.GetPicture();
    const PixelRect area = ClipToPicture(rect_, picture.GetWidth(), picture.GetHeight());
    if (area.IsEmpty()) return false;
    Picture pixels = CopyArea(picture, area);
    op(pixels);
    if (pixels.IsEmpty()) return false;
    const PixelRect placed = CentredRect(area, pixels.GetWidth(), pixels.GetHeight());
    StartFloating(Floating{std::move(pixels), PixelPoint{placed.left, placed.top}, area}, stepName);
    floating_->centreX2 = std::int64_t{area.left} + area.right;
    floating_->centreY2 = std::int64_t{area.top} + area.bottom;
    return true;
  }
  // Changed on a copy, so a failing `op` leaves the floating pixels whole.
  Picture pixels = CopyArea(floating_->pixels, PixelRect{0, 0, floating_->pixels.GetWidth(), floating_->pixels.GetHeight()});
  op(pixels);
  if (pixels.IsEmpty()) return false;
  const PixelRect placed = RectAboutCentre(floating_->centreX2, floating_->centreY2, pixels.GetWidth(), pixels.GetHeight());
  floating_->pixels = std::move(pixels);
  floating_->at = PixelPoint{placed.left, placed.top};
  Render();
  return true;
}

void SelectionTool::Update() {
  const bool shown = HasSelection();
  frame_->SetFrame(shown ? form_.Image1->ViewRectOf(Rect()) : QRect());
  if (shown && !ants_.isActive()) ants_.start();
  if (!shown) ants_.stop();
}

bool SelectionTool::eventFilter(QObject* watched, QEvent* event) {
  if (watched != form_.Image1) return false;
  if (event->type() == QEvent::Resize) {
    frame_->setGeometry(form_.Image1->rect());
    Update();
    return false;
  }
  if (event->type() != QEvent::KeyPress || !HasSelection()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier) return false;
  std::optional<Direction> direction;
  switch (key->key()) {
    case Qt::Key_Left: direction = Direction::kLeft; break;
    case Qt::Key_Right: direction = Direction::kRight; break;
    case Qt::Key_Up: direction = Direction::kUp; break;
    case Qt::Key_Down: direction = Direction::kDown; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (modifiers != Qt::NoModifier || !floating_) return false;
      RunGuarded([this] { Drop(); });
      return true;
    default: return false;
  }
  const PixelPoint step = ArrowStep(*direction, modifiers == Qt::ShiftModifier);
  RunGuarded([this, step] { MoveBy(step); });
  return true;  // the arrows move the selection rather than scroll the view
}

}  // namespace tessaline
