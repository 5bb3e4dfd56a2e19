// The Select tool on the real window: the mouse on the view (drag to
// select, drag to move, Ctrl+drag to copy), the arrow keys, the clipboard,
// Delete, Crop to Selection and the statements of a selection, each
// checked on the picture, the undo steps and the clipboard's image.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <memory>
#include <vector>

#include "core/color.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/clipboard_image.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/tools/selection_tool.h"
#include "ui/widgets/image_view.h"

using namespace tessaline;

namespace {

constexpr int kZoom = 6;  // the window's first zoom

// A colour of its own for every pixel, so a moved pixel shows where it came
// from.
ColorValue Original(int x, int y) { return RgbToColor(static_cast<std::uint8_t>(10 + 40 * x), static_cast<std::uint8_t>(20 + 50 * y), 77); }

QPoint ViewOf(PixelPoint p) { return QPoint(p.x * kZoom + kZoom / 2, p.y * kZoom + kZoom / 2); }

}  // namespace

class SelectionTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  std::unique_ptr<EditorWindow> window_;
  QStringList reports_;
  QStringList questions_;

  TForm1* Form() { return window_->Form(); }
  Picture& Pic() { return Form()->GetPicture(); }
  SelectionTool* Selection() { return Form()->Selection; }
  QUndoStack* Stack() { return Form()->History->Stack(); }
  ColorValue Transparent() { return Form()->TransparentColor(); }

  // A w x h picture of Original colours, as one step of its own.
  void MakePicture(int w, int h) {
    Form()->Edit2->setText(QString::number(w));
    Form()->Edit1->setText(QString::number(h));
    const StepScope step(Form()->History, "Draw");
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Pic().SetPixel(x, y, Original(x, y));
  }

  std::vector<ColorValue> Pixels() { return {Pic().Pixels().begin(), Pic().Pixels().end()}; }

  void MoveMouse(QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent move(QEvent::MouseMove, to, Form()->Image1->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     modifiers);
    QCoreApplication::sendEvent(Form()->Image1, &move);
  }

  // A left-button drag on the view from one pixel to another.
  void Drag(PixelPoint from, PixelPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(Form()->Image1, Qt::LeftButton, modifiers, ViewOf(from));
    MoveMouse((ViewOf(from) + ViewOf(to)) / 2, modifiers);
    MoveMouse(ViewOf(to), modifiers);
    QTest::mouseRelease(Form()->Image1, Qt::LeftButton, modifiers, ViewOf(to));
  }

  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Form()->Image1, Qt::Key(key), modifiers);
  }

  // The picture with the pixels of `area` moved by (dx, dy) (or copied),
  // their old place transparent for a move, cut off at the edges.
  std::vector<ColorValue> Moved(const PixelRect& area, int dx, int dy, bool copy) {
    const int w = Pic().GetWidth();
    const int h = Pic().GetHeight();
    std::vector<ColorValue> pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
        pixels[static_cast<std::size_t>(y * w + x)] = inside && !copy ? Transparent() : Original(x, y);
      }
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (x + dx >= 0 && x + dx < w && y + dy >= 0 && y + dy < h)
          pixels[static_cast<std::size_t>((y + dy) * w + x + dx)] = Original(x, y);
    return pixels;
  }

  std::vector<ColorValue> Originals() { return Moved(PixelRect{}, 0, 0, true); }

 private slots:
  void initTestCase() {
    QVERIFY(state_.isValid() && config_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    SetSaveQuestionPresenter([this](const QString&, const QString& question) {
      questions_ << question;
      return SaveAnswer::kDiscard;
    });
  }

  void init() {
    reports_.clear();
    questions_.clear();
    test::ForgetSavedSettings();
    window_ = std::make_unique<EditorWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_M);
    QCOMPARE(Form()->CurrentTool, Tool::kSelect);
    Form()->Image1->setFocus();
  }

  void cleanup() {
    if (window_) window_->close();
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  void theToolAndItsCommands() {
    QVERIFY(window_->SelectAction->isChecked());
    QCOMPARE(window_->SelectAction->toolTip(), QString("Select (M) - Ctrl+drag: copy"));
    QVERIFY(window_->SelectAction->icon().availableSizes().contains(QSize(24, 24)));
    auto* image = window_->menuBar()->findChild<QMenu*>("ImageMenu");
    QVERIFY(image != nullptr);
    QVERIFY(image->actions().contains(window_->CropAction));
    QCOMPARE(window_->ImageMenu(), image);  // found, not made again
    QCOMPARE(window_->CopyAction->shortcut(), QKeySequence(QKeySequence::Copy));
    QCOMPARE(window_->PasteAsNewAction->shortcut(), QKeySequence("Ctrl+Shift+V"));
    QVERIFY(window_->DeselectAction->shortcuts().contains(QKeySequence(Qt::Key_Escape)));
    // Nothing selected: the commands on a selection are off, and Delete and
    // Escape reach the control with the focus.
    for (QAction* a : {window_->CutAction, window_->CopyAction, window_->DeleteAction, window_->DeselectAction,
                       window_->CropAction})
      QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
    QVERIFY(window_->PasteAction->isEnabled());
  }

  // Drag to select, drag inside to move: the old place takes the
  // transparent colour, and the move lands as one step on Enter.
  void dragSelectsAndMoves() {
    MakePicture(6, 4);
    const int steps = Stack()->count();
    Drag({1, 1}, {2, 2});
    QCOMPARE(Selection()->Rect(), (PixelRect{1, 1, 3, 3}));
    QCOMPARE(Pixels(), Originals());  // selecting changes no pixel
    QVERIFY(window_->CopyAction->isEnabled());
    // Dragged backwards, over the picture's edge: clipped to it.
    Drag({3, 2}, {-4, -9});
    QCOMPARE(Selection()->Rect(), (PixelRect{0, 0, 4, 3}));
    Key(Qt::Key_Escape);
    Drag({2, 1}, {1, 2});
    QCOMPARE(Selection()->Rect(), (PixelRect{1, 1, 3, 3}));

    Drag({1, 1}, {3, 2});  // by (2, 1)
    QVERIFY(Selection()->IsFloating());
    QCOMPARE(Selection()->Rect(), (PixelRect{3, 2, 5, 4}));
    QCOMPARE(Pixels(), Moved({1, 1, 3, 3}, 2, 1, false));
    // Moved on, past the right and bottom edges: cut off while it floats,
    // whole again when it comes back.
    Drag({3, 2}, {5, 3});
    QCOMPARE(Selection()->Rect(), (PixelRect{5, 3, 7, 5}));
    QCOMPARE(Pixels(), Moved({1, 1, 3, 3}, 4, 2, false));
    Drag({5, 3}, {3, 2});
    QCOMPARE(Pixels(), Moved({1, 1, 3, 3}, 2, 1, false));
    Key(Qt::Key_Return);
    QVERIFY(!Selection()->IsFloating());
    QCOMPARE(Selection()->Rect(), (PixelRect{3, 2, 5, 4}));  // still selected
    QCOMPARE(Stack()->count(), steps + 1);
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Move Selection"));
    // Moving again is a step of its own.
    Drag({3, 2}, {2, 2});
    Key(Qt::Key_Return);
    QCOMPARE(Stack()->count(), steps + 2);
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pixels(), Moved({1, 1, 3, 3}, 2, 1, false));
    QVERIFY(!Selection()->HasSelection());  // undo ends the selection
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pixels(), Originals());
    Form()->History->RedoAction()->trigger();
    QCOMPARE(Pixels(), Moved({1, 1, 3, 3}, 2, 1, false));

    // Pixels dropped partly outside lose that part.
    Drag({0, 0}, {1, 0});  // (0, 0)-(1, 0)
    Drag({0, 0}, {-1, 0});
    QCOMPARE(Selection()->Rect(), (PixelRect{-1, 0, 1, 1}));
    Key(Qt::Key_Return);
    QCOMPARE(Selection()->Rect(), (PixelRect{0, 0, 1, 1}));
    QCOMPARE(Pic().GetPixel(0, 0), Original(1, 0));
    QCOMPARE(Pic().GetPixel(1, 0), Transparent());
    // A click outside selects nothing.
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, {}, ViewOf({4, 0}));
    QVERIFY(!Selection()->HasSelection());
  }

  // Ctrl+drag moves a copy; another tool, a click outside and other
  // commands drop what floats.
  void ctrlDragCopiesAndOtherCommandsDrop() {
    MakePicture(5, 7);
    const int steps = Stack()->count();
    Drag({0, 0}, {1, 2});
    Drag({0, 0}, {3, 4}, Qt::ControlModifier);
    QCOMPARE(Pixels(), Moved({0, 0, 2, 3}, 3, 4, true));
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Copy Selection"));
    // Ctrl+drag of what floats stamps it: a second copy.
    Drag({3, 4}, {3, 0}, Qt::ControlModifier);
    std::vector<ColorValue> twice = Moved({0, 0, 2, 3}, 3, 4, true);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2 && x + 3 < 5; ++x) twice[static_cast<std::size_t>(y * 5 + x + 3)] = Original(x, y);
    QCOMPARE(Pixels(), twice);
    // Another tool drops it; what it then paints is a step of its own.
    window_->PenAction->trigger();
    QVERIFY(!Selection()->IsFloating());
    QCOMPARE(Stack()->count(), steps + 2);
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, {}, ViewOf({0, 6}));
    QCOMPARE(Stack()->count(), steps + 3);
    QCOMPARE(Pixels()[static_cast<std::size_t>(3)], Original(0, 0));
    // The Fill button while pixels float: they land first, Fill is a step
    // of its own.
    window_->SelectAction->trigger();
    Drag({0, 0}, {1, 1});  // selects
    Drag({0, 0}, {1, 1});  // moves
    QVERIFY(Selection()->IsFloating());
    QTest::mouseClick(Form()->Button3, Qt::LeftButton);
    QVERIFY(!Selection()->IsFloating());
    QCOMPARE(Stack()->count(), steps + 5);
    Drag({1, 1}, {2, 1});  // lifts what Fill left
    QCOMPARE(Stack()->count(), steps + 6);
    Form()->History->UndoAction()->trigger();
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pic().GetPixel(1, 1), Original(0, 0));  // the landed move
  }

  // The arrow keys move the selection with the focus on the picture; with
  // nothing selected they scroll as before.
  void arrowKeys() {
    MakePicture(20, 12);
    const int steps = Stack()->count();
    auto* hbar = Form()->ScrollBox1->horizontalScrollBar();
    Form()->ScrollBox1->resize(60, 60);
    QVERIFY(hbar->maximum() > 0);
    Key(Qt::Key_Right);
    QVERIFY(hbar->value() > 0);  // no selection: the view scrolls
    hbar->setValue(0);
    Drag({1, 1}, {2, 2});
    Key(Qt::Key_Right);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(hbar->value(), 0);
    QCOMPARE(Selection()->Rect(), (PixelRect{2, 9, 4, 11}));
    QCOMPARE(Pixels(), Moved({1, 1, 3, 3}, 1, 8, false));
    Key(Qt::Key_Left, Qt::ShiftModifier);  // far off the left edge: one column stays
    QCOMPARE(Selection()->Rect(), (PixelRect{-1, 9, 1, 11}));
    Key(Qt::Key_Right);
    Key(Qt::Key_Enter);
    QCOMPARE(Pixels(), Moved({1, 1, 3, 3}, -1, 8, false));
    QCOMPARE(Stack()->count(), steps + 1);
    // With the focus in a size box the arrows are the box's.
    Form()->Edit2->setFocus();
    QTest::keyClick(Form()->Edit2, Qt::Key_Left);
    QCOMPARE(Selection()->Rect(), (PixelRect{0, 9, 2, 11}));
  }

  // Copy puts a PNG with alpha 0 for the transparent pixels and an image
  // on the clipboard; Cut also clears the selection, as one step.
  void copyAndCut() {
    MakePicture(5, 7);
    Pic().SetPixel(3, 5, Transparent());
    Drag({2, 4}, {4, 6});
    const int steps = Stack()->count();
    Key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(Stack()->count(), steps);  // copying is no step
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr && data->hasFormat("image/png") && data->hasImage());
    const QImage png = QImage::fromData(data->data("image/png"), "PNG").convertToFormat(QImage::Format_ARGB32);
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32);
    for (const QImage& copied : {png, image}) {
      QCOMPARE(copied.size(), QSize(3, 3));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
          const QRgb rgb = copied.pixel(x, y);
          if (x == 1 && y == 1) {
            QCOMPARE(qAlpha(rgb), 0);
            continue;
          }
          const ColorValue expected = Original(x + 2, y + 4);
          QCOMPARE(qAlpha(rgb), 255);
          QCOMPARE(RgbToColor(qRed(rgb), qGreen(rgb), qBlue(rgb)), expected);
        }
    }
    Key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Stack()->count(), steps + 1);
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Cut"));
    for (int y = 4; y < 7; ++y)
      for (int x = 2; x < 5; ++x) QCOMPARE(Pic().GetPixel(x, y), Transparent());
    QCOMPARE(Pic().GetPixel(1, 4), Original(1, 4));
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pic().GetPixel(2, 4), Original(2, 4));

    // Delete clears it too, one step; the clipboard stays.
    Drag({0, 0}, {0, 1});
    Key(Qt::Key_Delete);
    QCOMPARE(Pic().GetPixel(0, 0), Transparent());
    QCOMPARE(Pic().GetPixel(0, 1), Transparent());
    QCOMPARE(Pic().GetPixel(0, 2), Original(0, 2));
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Delete"));
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat("image/png"));
  }

  // Paste floats the clipboard's picture at the top left of the part in
  // sight; its transparent pixels (alpha below 128) take the transparent
  // colour, and the picture keeps its size.
  void paste() {
    MakePicture(300, 60);
    Form()->ScrollBox1->horizontalScrollBar()->setValue(10 * kZoom + 2);  // pixel 10 partly hidden
    Form()->ScrollBox1->verticalScrollBar()->setValue(5 * kZoom);
    window_->PenAction->trigger();
    QImage offered(3, 2, QImage::Format_ARGB32);
    offered.fill(qRgba(0, 0, 255, 255));
    offered.setPixel(1, 0, qRgba(255, 0, 0, 127));  // transparent
    offered.setPixel(2, 1, qRgba(0, 255, 0, 128));   // opaque
    Form()->ClipboardImage = [offered] { return ClipboardPicture(offered); };
    const int steps = Stack()->count();
    window_->PasteAction->trigger();
    QCOMPARE(Form()->CurrentTool, Tool::kSelect);  // ready to drag it
    QVERIFY(Selection()->IsFloating());
    QCOMPARE(Selection()->Rect(), (PixelRect{10, 5, 13, 7}));
    QCOMPARE(Pic().GetWidth(), 300);
    QCOMPARE(Pic().GetPixel(10, 5), ColorValue{0xFF0000});
    QCOMPARE(Pic().GetPixel(11, 5), Transparent());
    QCOMPARE(Pic().GetPixel(12, 6), ColorValue{0x00FF00});
    QCOMPARE(Pic().GetPixel(9, 5), Original(9, 5));
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Paste"));
    // Dragged on, it leaves nothing behind: a paste has no old place.
    QTest::mousePress(Form()->Image1, Qt::LeftButton, {}, ViewOf({10, 5}));
    MoveMouse(ViewOf({11, 6}));
    QTest::mouseRelease(Form()->Image1, Qt::LeftButton, {}, ViewOf({11, 6}));
    QCOMPARE(Pic().GetPixel(10, 5), Original(10, 5));
    QCOMPARE(Pic().GetPixel(11, 6), ColorValue{0xFF0000});
    Key(Qt::Key_Return);
    QCOMPARE(Stack()->count(), steps + 1);
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pic().GetPixel(11, 6), Original(11, 6));

    // The system clipboard, through Copy and Paste: the same pixels again.
    Form()->ClipboardImage = ImageOnClipboard;
    Form()->ScrollBox1->horizontalScrollBar()->setValue(0);
    Form()->ScrollBox1->verticalScrollBar()->setValue(0);
    Pic().SetPixel(1, 0, Transparent());
    Drag({0, 0}, {2, 1});
    window_->CopyAction->trigger();
    Key(Qt::Key_Escape);
    QVERIFY(!Selection()->HasSelection());
    Form()->ScrollBox1->horizontalScrollBar()->setValue(20 * kZoom);
    window_->PasteAction->trigger();
    QCOMPARE(Selection()->Rect().left, 20);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) QCOMPARE(Pic().GetPixel(20 + x, y), Pic().GetPixel(x, y));
    QCOMPARE(Pic().GetPixel(21, 0), Transparent());

    // Nothing to paste: said, and nothing changes.
    Key(Qt::Key_Return);
    const std::vector<ColorValue> before = Pixels();
    Form()->ClipboardImage = [] { return ClipboardPicture(); };
    window_->PasteAction->trigger();
    QCOMPARE(reports_.size(), qsizetype(1));
    reports_.clear();
    QCOMPARE(Pixels(), before);
  }

  // Paste as New asks about unsaved changes first, as New does.
  void pasteAsNew() {
    MakePicture(5, 7);
    QImage offered(2, 3, QImage::Format_RGB32);
    offered.fill(qRgb(255, 0, 0));
    Form()->ClipboardImage = [offered] { return ClipboardPicture(offered); };
    window_->PasteAsNewAction->trigger();
    QCOMPARE(questions_.size(), qsizetype(1));
    QCOMPARE(Pic().GetWidth(), 2);
    QCOMPARE(Pic().GetHeight(), 3);
    QCOMPARE(Form()->Edit2->text(), QString("2"));
    QCOMPARE(Pic().GetPixel(1, 2), ColorValue{0x0000FF});
    QVERIFY(!window_->IsModified());
    QCOMPARE(Stack()->count(), 0);
  }

  // Crop keeps the selected part; undo brings the picture and the boxes
  // back.
  void cropToSelection() {
    MakePicture(5, 7);
    Drag({1, 2}, {3, 3});
    window_->CropAction->trigger();
    QCOMPARE(Pic().GetWidth(), 3);
    QCOMPARE(Pic().GetHeight(), 2);
    QCOMPARE(Form()->Edit2->text(), QString("3"));
    QCOMPARE(Form()->Edit1->text(), QString("2"));
    QCOMPARE(Form()->Image1->size(), QSize(3 * kZoom, 2 * kZoom));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) QCOMPARE(Pic().GetPixel(x, y), Original(x + 1, y + 2));
    QVERIFY(!Selection()->HasSelection());
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Crop to Selection"));
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pixels(), Originals());
    QCOMPARE(Form()->Edit2->text(), QString("5"));
    // Cropping floating pixels crops what the picture shows.
    Drag({0, 0}, {1, 0});
    Drag({0, 0}, {0, 1});
    window_->CropAction->trigger();
    QCOMPARE(Pic().GetWidth(), 2);
    QCOMPARE(Pic().GetPixel(0, 0), Original(0, 0));
    QCOMPARE(Pic().GetPixel(1, 0), Original(1, 0));
  }

  // With a selection the statement buttons write the selection alone: the
  // same text as for a picture cropped to it.
  void statementsOfTheSelection() {
    MakePicture(5, 7);
    Pic().SetPixel(2, 3, Transparent());
    Drag({1, 2}, {3, 5});
    for (QPushButton* button : {Form()->Button2, Form()->Button5}) {
      QTest::mouseClick(button, Qt::LeftButton);
      const QString ofSelection = Form()->Memo1->toPlainText();
      const QString keyword = button == Form()->Button2 ? "DIMGROB_P" : "ICON";
      QCOMPARE(window_->statusBar()->currentMessage(), keyword + " of the selection, 3 x 4");
      QVERIFY(Selection()->HasSelection());
      window_->CropAction->trigger();
      QTest::mouseClick(button, Qt::LeftButton);
      QCOMPARE(Form()->Memo1->toPlainText(), ofSelection);
      Form()->History->UndoAction()->trigger();
      QCOMPARE(Pic().GetWidth(), 5);
      Drag({1, 2}, {3, 5});
    }
    // Nothing selected: the whole picture, as before.
    window_->DeselectAction->trigger();
    QTest::mouseClick(Form()->Button2, Qt::LeftButton);
    QVERIFY(Form()->Memo1->toPlainText().startsWith("DIMGROB_P(G?, 5, 7,"));
  }

  // Select All and Deselect from the keyboard; the text fields keep their
  // own Ctrl+A. The selection ends with a new document and a size change.
  void selectAllAndWhatEndsTheSelection() {
    MakePicture(5, 7);
    Key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Selection()->Rect(), (PixelRect{0, 0, 5, 7}));
    Key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!Selection()->HasSelection());
    Form()->Edit2->setFocus();
    QTest::keyClick(Form()->Edit2, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!Selection()->HasSelection());
    QCOMPARE(Form()->Edit2->selectedText(), QString("5"));
    // A size change ends it; so does a new document.
    Form()->Image1->setFocus();
    Key(Qt::Key_A, Qt::ControlModifier);
    Form()->Edit1->setText("8");
    QVERIFY(!Selection()->HasSelection());
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Right);
    QVERIFY(Selection()->IsFloating());
    QVERIFY(window_->NewDocument());
    QCOMPARE(questions_.size(), qsizetype(1));  // the move was unsaved work
    QVERIFY(!Selection()->HasSelection());
    QCOMPARE(Pixels(), std::vector<ColorValue>(100, kWhite));
  }

  // The seam for transforms: a quarter turn of a 3 x 2 selection floats as
  // 2 x 3 about the same centre, one step with the moves after it.
  void applyToSelection() {
    MakePicture(6, 6);
    QVERIFY(!Selection()->ApplyToSelection("Turn", [](Picture&) {}));
    Drag({1, 2}, {3, 3});
    auto turn = [](Picture& p) {
      std::vector<ColorValue> turned;
      for (int x = 0; x < p.GetWidth(); ++x)
        for (int y = p.GetHeight() - 1; y >= 0; --y) turned.push_back(p.GetPixel(x, y));
      const int w = p.GetWidth();
      p.Replace(p.GetHeight(), w, std::move(turned));
    };
    const int steps = Stack()->count();
    QVERIFY(Selection()->ApplyToSelection("Turn", turn));
    QCOMPARE(Selection()->Rect(), (PixelRect{1, 1, 3, 4}));
    QCOMPARE(Pic().GetPixel(1, 1), Original(1, 3));
    QCOMPARE(Pic().GetPixel(2, 1), Original(1, 2));
    QCOMPARE(Pic().GetPixel(1, 2), Original(2, 3));
    QCOMPARE(Pic().GetPixel(3, 2), Transparent());  // the old place
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Turn"));
    // Moved on, it is the same step; one undo takes both back.
    Key(Qt::Key_Right);
    QCOMPARE(Pic().GetPixel(2, 1), Original(1, 3));
    Key(Qt::Key_Return);
    QCOMPARE(Stack()->count(), steps + 1);
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pixels(), Originals());
    // Four turns of what floats end where they began.
    Drag({1, 2}, {3, 3});
    for (int i = 0; i < 4; ++i) QVERIFY(Selection()->ApplyToSelection("Turn", turn));
    QCOMPARE(Selection()->Rect(), (PixelRect{1, 2, 4, 4}));
    QCOMPARE(Pixels(), Originals());
  }

  // The Image menu's flips, turns and shifts move the selected pixels alone,
  // through their keys with the picture focused; without a selection they
  // move the whole picture.
  void imageMenuOnTheSelection() {
    MakePicture(6, 5);
    Drag({1, 1}, {3, 2});  // 3 x 2 at (1, 1)
    Key(Qt::Key_H, Qt::ShiftModifier);
    for (int x = 1; x <= 3; ++x) {
      QCOMPARE(Pic().GetPixel(x, 1), Original(4 - x, 1));
      QCOMPARE(Pic().GetPixel(x, 2), Original(4 - x, 2));
    }
    QCOMPARE(Pic().GetPixel(0, 1), Original(0, 1));
    QCOMPARE(Pic().GetPixel(5, 1), Original(5, 1));
    // A wrapping shift of the 3 x 2 block, not of the picture.
    Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Pic().GetPixel(1, 1), Original(2, 1));
    QCOMPARE(Pic().GetPixel(3, 1), Original(3, 1));
    QCOMPARE(Selection()->Rect(), (PixelRect{1, 1, 4, 3}));
    // A quarter turn keeps the centre: 3 x 2 becomes 2 x 3.
    window_->RotateClockwiseAction->trigger();
    QCOMPARE(Selection()->Rect().right - Selection()->Rect().left, 2);
    QCOMPARE(Selection()->Rect().bottom - Selection()->Rect().top, 3);
    QCOMPARE(Pic().GetWidth(), 6);
    QCOMPARE(Form()->Edit2->text(), QString("6"));
    Key(Qt::Key_Return);
    // One undo takes the whole floating run back.
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pixels(), Originals());
    // Nothing selected: the whole picture turns, and the boxes swap.
    Key(Qt::Key_Escape);
    window_->RotateClockwiseAction->trigger();
    QCOMPARE(Pic().GetWidth(), 5);
    QCOMPARE(Form()->Edit2->text(), QString("5"));
    QCOMPARE(Pic().GetPixel(4, 0), Original(0, 0));
  }

  // The frame is drawn over the view, leaving the picture as it is, and it
  // marches.
  void marchingAnts() {
    MakePicture(6, 4);
    Drag({1, 1}, {3, 2});
    const QImage first = Form()->Image1->grab().toImage();
    const QRect frame(1 * kZoom, 1 * kZoom, 3 * kZoom, 2 * kZoom);
    auto isAnt = [](QRgb c) { return (c & 0xFFFFFF) == 0 || (c & 0xFFFFFF) == 0xFFFFFF; };
    for (int x = frame.left(); x <= frame.right(); ++x) {
      QVERIFY(isAnt(first.pixel(x, frame.top())));
      QVERIFY(isAnt(first.pixel(x, frame.bottom())));
    }
    // Inside and outside the frame, the picture's own colours.
    const ColorValue inside = Original(2, 1);
    QCOMPARE(first.pixel(frame.left() + 8, frame.top() + 3) & 0xFFFFFF,
             qRgb(RedOf(inside), GreenOf(inside), BlueOf(inside)) & 0xFFFFFF);
    QCOMPARE(Pixels(), Originals());
    QTRY_VERIFY_WITH_TIMEOUT(Form()->Image1->grab().toImage() != first, 2000);
    // At the largest zoom the frame follows.
    Form()->TrackBar1->setValue(Form()->TrackBar1->maximum());
    const int zoom = Form()->Zoom();
    const QImage zoomed = Form()->Image1->grab().toImage();
    QVERIFY(isAnt(zoomed.pixel(1 * zoom, 1 * zoom + 3)));
    QVERIFY(!isAnt(zoomed.pixel(1 * zoom - 1, 1 * zoom + 3)));
  }
};

int main(int argc, char** argv) {
  tessaline::Application app(argc, argv);
  SelectionTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "selection_test.moc"
