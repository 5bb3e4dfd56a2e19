// The Line, Rectangle and Ellipse tools dragged with the mouse on the real
// view: Shift fills, Ctrl keeps the line to 0, 45 or 90 degrees and makes
// the rectangle a square and the ellipse a circle; each shape is one undo
// step.

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <memory>
#include <vector>

#include "core/drawing.h"
#include "core/ellipse.h"
#include "core/picture.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"

using namespace tessaline;

namespace {

constexpr int kRedSwatch = 6;  // 0x0000FF
constexpr ColorValue kRed = 0x0000FF;

}  // namespace

class ShapeToolsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  std::unique_ptr<EditorWindow> window_;
  QStringList reports_;

  TForm1* Form() { return window_->Form(); }
  Picture& Pic() { return Form()->GetPicture(); }

  // The middle of pixel (x, y) on the view at the window's zoom.
  QPoint At(int x, int y) {
    const int zoom = Form()->Zoom();
    return QPoint(x * zoom + zoom / 2, y * zoom + zoom / 2);
  }

  // Presses at `from`, moves through `via` and releases at the last of
  // them, with `modifiers` held throughout.
  void Drag(QPoint from, const std::vector<QPoint>& via, Qt::KeyboardModifiers modifiers) {
    ImageView* view = Form()->Image1;
    QTest::mousePress(view, Qt::LeftButton, modifiers, At(from.x(), from.y()));
    for (const QPoint p : via) QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, modifiers, At(p.x(), p.y()));
    QTest::mouseRelease(view, Qt::LeftButton, modifiers, At(via.back().x(), via.back().y()));
  }

  // The picture as it stands with `draw` done to it.
  template <typename Draw>
  std::vector<ColorValue> Expected(Draw&& draw) {
    Picture picture;
    picture.Replace(Pic().GetWidth(), Pic().GetHeight(),
                    std::vector<ColorValue>(Pic().Pixels().begin(), Pic().Pixels().end()));
    draw(picture);
    return {picture.Pixels().begin(), picture.Pixels().end()};
  }

  std::vector<ColorValue> Pixels() { return {Pic().Pixels().begin(), Pic().Pixels().end()}; }

 private slots:
  void initTestCase() {
    QVERIFY(state_.isValid() && config_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    SetSaveQuestionPresenter([](const QString&, const QString&) { return SaveAnswer::kDiscard; });
  }

  void init() {
    reports_.clear();
    test::ForgetSavedSettings();
    window_ = std::make_unique<EditorWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::mouseClick(Form()->Swatches[kRedSwatch], Qt::LeftButton, {}, QPoint(12, 12));
    QCOMPARE(Form()->PenColors[0], kRed);
  }

  void cleanup() {
    window_->close();
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  // U chooses the Ellipse; the drag's last place is the ellipse that
  // stays, every earlier one is taken back, and one undo takes it all.
  void ellipseFollowsTheDragAsOneStep() {
    QTest::keyClick(window_.get(), Qt::Key_U);
    QCOMPARE(Form()->CurrentTool, Tool::kEllipse);
    QVERIFY(window_->EllipseAction->isChecked());
    QCOMPARE(window_->EllipseAction->toolTip(), QString("Ellipse (U) - Shift: filled"));
    const std::vector<ColorValue> before = Pixels();
    const int steps = Form()->History->Stack()->count();

    const std::vector<ColorValue> expected =
        Expected([](Picture& p) { DrawEllipseOutline(p, {1, 1}, {5, 4}, kRed); });
    Drag({1, 1}, {{8, 8}, {0, 9}, {5, 4}}, {});
    QCOMPARE(Pixels(), expected);
    QCOMPARE(Pic().GetPixel(3, 1), kRed);  // its top
    QCOMPARE(Pic().GetPixel(3, 2), Pic().GetPixel(0, 0));  // its inside untouched
    QCOMPARE(Form()->History->Stack()->count(), steps + 1);
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Ellipse"));
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pixels(), before);
    Form()->History->RedoAction()->trigger();
    QCOMPARE(Pixels(), expected);
  }

  void shiftFillsTheEllipse() {
    window_->EllipseAction->trigger();
    const int steps = Form()->History->Stack()->count();
    const std::vector<ColorValue> expected = Expected([](Picture& p) { DrawFilledEllipse(p, {7, 6}, {2, 1}, kRed); });
    Drag({7, 6}, {{9, 9}, {2, 1}}, Qt::ShiftModifier);
    QCOMPARE(Pixels(), expected);
    QCOMPARE(Pic().GetPixel(4, 3), kRed);  // its inside
    QCOMPARE(Form()->History->Stack()->count(), steps + 1);
  }

  // Ctrl while dragging: a circle, a square, and lines at 45 and 0
  // degrees, the press's pixel staying a corner or end.
  void ctrlConstrainsTheShapes_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("shift");
    QTest::addColumn<QPoint>("drawnTo");
    QTest::newRow("circle") << int(Tool::kEllipse) << QPoint(7, 4) << 0 << QPoint(7, 7);
    QTest::newRow("filled circle up and left") << int(Tool::kEllipse) << QPoint(0, 5) << 1 << QPoint(0, 4);
    QTest::newRow("square") << int(Tool::kRectangle) << QPoint(3, 7) << 0 << QPoint(7, 7);
    QTest::newRow("line at 45 degrees") << int(Tool::kLine) << QPoint(8, 5) << 0 << QPoint(8, 8);
    QTest::newRow("line at 0 degrees") << int(Tool::kLine) << QPoint(9, 3) << 0 << QPoint(9, 1);
  }

  void ctrlConstrainsTheShapes() {
    QFETCH(int, tool);
    QFETCH(QPoint, to);
    QFETCH(int, shift);
    QFETCH(QPoint, drawnTo);
    const auto chosen = static_cast<Tool>(tool);
    (chosen == Tool::kEllipse ? window_->EllipseAction
     : chosen == Tool::kLine  ? window_->LineAction
                              : window_->RectangleAction)
        ->trigger();
    const PixelPoint start = chosen == Tool::kEllipse && shift ? PixelPoint{5, 9} : PixelPoint{1, 1};
    const PixelPoint end{drawnTo.x(), drawnTo.y()};
    const std::vector<ColorValue> expected = Expected([&](Picture& p) {
      if (chosen == Tool::kLine) {
        DrawLine(p, start, end, kRed);
      } else if (chosen == Tool::kRectangle) {
        DrawRectOutline(p, start, end, kRed);
      } else if (shift) {
        DrawFilledEllipse(p, start, end, kRed);
      } else {
        DrawEllipseOutline(p, start, end, kRed);
      }
    });
    const int steps = Form()->History->Stack()->count();
    Qt::KeyboardModifiers modifiers = Qt::ControlModifier;
    if (shift) modifiers |= Qt::ShiftModifier;
    Drag(QPoint(start.x, start.y), {QPoint(9, 2), to}, modifiers);
    QCOMPARE(Pixels(), expected);
    QCOMPARE(Form()->History->Stack()->count(), steps + 1);
    QVERIFY(Form()->PenColors[0] == kRed);  // Ctrl picks no colour with these tools
  }

  // Ctrl counts at each move: pressed mid-drag it makes the circle, let go
  // it frees the shape again.
  void ctrlTakesEffectAtTheNextMove() {
    window_->EllipseAction->trigger();
    ImageView* view = Form()->Image1;
    QTest::mousePress(view, Qt::LeftButton, {}, At(1, 1));
    QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, Qt::ControlModifier, At(8, 4));
    QCOMPARE(Pic().GetPixel(4, 8), kRed);  // the circle's bottom
    QTest::mouseEvent(QTest::MouseMove, view, Qt::NoButton, {}, At(8, 4));
    QTest::mouseRelease(view, Qt::LeftButton, {}, At(8, 4));
    QCOMPARE(Pic().GetPixel(4, 8), Pic().GetPixel(0, 9));  // gone with Ctrl
    QCOMPARE(Pic().GetPixel(4, 4), kRed);                  // the free ellipse's bottom
  }
};

QTEST_MAIN(ShapeToolsTest)
#include "shape_tools_test.moc"
