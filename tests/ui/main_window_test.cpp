// The editor window driven through real events under the offscreen
// platform: start state, size boxes, zoom, painting, Fill, the statement on
// the clipboard and the failure report.

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <memory>
#include <vector>

#include "core/failure.h"
#include "statements/dimgrob_writer.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/form/window_layout.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/view_mapping.h"

using namespace tessaline;

namespace {

constexpr ColorValue kRed = 0x0000FF;  // swatch 6's default
constexpr int kRedSwatch = 6;

// Records the regions Image1 is asked to paint.
class PaintRecorder : public QObject {
 public:
  std::vector<QRegion> regions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

// A control whose press fails, as a handler's failure would.
class FailingControl : public QWidget {
 public:
  FailingControl(QWidget* parent, std::string message) : QWidget(parent), message_(std::move(message)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override { throw Failure(message_); }

 private:
  std::string message_;
};

QString Caption(const ControlEntry& entry) { return QString::fromUtf8(entry.text); }

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;
  QStringList reports_;
  QStringList reportCaptions_;

  Picture& Pic() { return form_->GetPicture(); }

  // Replaces a box's text by typing: select all, then type `text` key by key
  // (each key is one change of the text).
  void TypeInto(QWidget* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
      QTest::keyClick(box, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(box, text);
    }
  }

  // A press of `button` over the swatch: that button's pen takes its colour.
  void PickPen(SwatchPanel* swatch, Qt::MouseButton button) {
    QTest::mouseClick(swatch, button, {}, QPoint(12, 12));
  }

  // A mouse move delivered straight to the view with `held` buttons down, as
  // Qt's implicit grab delivers moves outside the view.
  void DragTo(QPoint pos, Qt::MouseButtons held) {
    QMouseEvent move(QEvent::MouseMove, pos, form_->Image1->mapTo(form_.get(), pos),
                     form_->Image1->mapToGlobal(pos), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(form_->Image1, &move);
  }

  QRgb Shown(QPoint viewPos) { return form_->Image1->grab().toImage().pixel(viewPos); }

  std::vector<ColorValue> Pixels() { return {Pic().Pixels().begin(), Pic().Pixels().end()}; }

 private slots:
  void initTestCase() {
    SetFailurePresenter([this](const QString& caption, const QString& text) {
      reportCaptions_ << caption;
      reports_ << text;
    });
  }

  void init() {
    test::ForgetSavedSettings();
    reports_.clear();
    reportCaptions_.clear();
    QGuiApplication::clipboard()->clear();
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() {
    form_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  void startState() {
    TForm1& f = *form_;
    QCOMPARE(f.objectName(), QString("Form1"));
    QCOMPARE(f.windowTitle(), QString("Tessaline"));
    QCOMPARE(f.size(), QSize(717, 542));
    QCOMPARE(f.PicWidth, 10);
    QCOMPARE(f.PicHeight, 10);
    QCOMPARE(f.ActiveButton, -1);
    QCOMPARE(f.PenColors[0], ColorValue{0x000000});
    QCOMPARE(f.PenColors[1], ColorValue{0xFFFFFF});
    QCOMPARE(f.PenColors[2], ColorValue{0xAAAAAA});
    QVERIFY(!f.Importing());
    QCOMPARE(Pic().GetWidth(), 10);
    QCOMPARE(Pic().GetHeight(), 10);
    for (ColorValue c : Pixels()) QCOMPARE(c, kWhite);
    QCOMPARE(f.Image1->geometry(), QRect(0, 0, 60, 60));
    QCOMPARE(f.Image1->parentWidget(), f.ScrollBox1->viewport());
    QCOMPARE(f.TrackBar1->minimum(), 1);
    QCOMPARE(f.TrackBar1->maximum(), 20);
    QCOMPARE(f.TrackBar1->value(), 6);
    QVERIFY(f.Memo1->toPlainText().isEmpty());
    QCOMPARE(Shown(QPoint(59, 59)), qRgb(255, 255, 255));

    // Every control of the layout at its place, with its text and parent.
    for (const ControlEntry& entry : MainWindowLayout()) {
      QWidget* w = f.findChild<QWidget*>(entry.name);
      QVERIFY2(w != nullptr, entry.name);
      if (entry.kind == ControlKind::kImageView) continue;  // sized by the size change
      QWidget* parent = entry.parent ? f.findChild<QWidget*>(entry.parent) : &f;
      QCOMPARE(w->parentWidget(), parent);
      QCOMPARE(w->pos(), QPoint(entry.left, entry.top));
      if (entry.kind == ControlKind::kLabel) {
        QVERIFY(w->width() >= entry.width);  // labels grow to their text
        QCOMPARE(qobject_cast<QLabel*>(w)->text(), Caption(entry));
      } else {
        QCOMPARE(w->size(), QSize(entry.width, entry.height));
      }
      if (auto* b = qobject_cast<QPushButton*>(w)) QCOMPARE(b->text(), Caption(entry));
      if (auto* g = qobject_cast<QGroupBox*>(w)) QCOMPARE(g->title(), Caption(entry));
      if (auto* e = qobject_cast<QLineEdit*>(w)) QCOMPARE(e->text(), Caption(entry));
      if (auto* s = qobject_cast<SwatchPanel*>(w)) QCOMPARE(s->Color(), entry.color);
    }

    // The sixteen swatches in a row below the fixed ones, the last one apart.
    for (int n = 0; n < kSwatchCount; ++n) {
      SwatchPanel* s = f.Swatches[n];
      QVERIFY(s != nullptr);
      QCOMPARE(s->parentWidget(), f.GroupBox2);
      QVERIFY(s->isVisible());
      const int left = 16 + 24 * n + (n == 15 ? 10 : 0);
      QCOMPARE(s->geometry(), QRect(left, 64, 24, 24));
      QCOMPARE(s->Color(), n == 15 ? TransparentMarker : DefaultSwatchColor(n));
    }
    QCOMPARE(f.Swatches[15]->x(), 386);
    QVERIFY(f.Label5->x() >= f.Swatches[15]->geometry().right());
    QCOMPARE(DefaultSwatchColor(0), ColorValue{0x000080});
    QCOMPARE(DefaultSwatchColor(14), ColorValue{0xF0FBFF});
  }

  void captionsFit() {
#if defined(_WIN32)
    // Under wine the window's font is wine's stand-in, not Windows' own, and
    // measures wider: Button10's caption would not fit there.
    QSKIP("the fonts under wine are not those of Windows");
#endif
    // With the window's font every caption fits its control.
    for (const ControlEntry& entry : MainWindowLayout()) {
      QWidget* w = form_->findChild<QWidget*>(entry.name);
      const QFontMetrics fm(w->font());
      const int advance = fm.horizontalAdvance(Caption(entry));
      if (qobject_cast<QPushButton*>(w)) {
        QVERIFY2(advance + 8 <= w->width(), entry.name);
        QVERIFY2(fm.height() + 4 <= w->height(), entry.name);
      } else if (qobject_cast<QGroupBox*>(w)) {
        QVERIFY2(advance + 16 <= w->width(), entry.name);
      } else if (auto* label = qobject_cast<QLabel*>(w)) {
        QVERIFY2(advance <= label->width(), entry.name);
        QVERIFY2(label->geometry().right() < label->parentWidget()->width() - 2, entry.name);
        QVERIFY2(fm.height() <= label->height() + 1, entry.name);
      }
    }
  }

  // Tab follows the window in reading order (the picture and the swatches
  // included, so that all of it can be reached from the keyboard).
  void tabOrder() {
    form_->Memo1->setFocus();
    QStringList expected = {"Memo1",   "Button10", "Edit2",   "Edit1",   "Button1",   "Button11", "Button7",
                            "Button2", "Button5",  "Button4", "TrackBar1", "Panel1", "Panel2",   "Panel3", "Panel4"};
    for (int n = 0; n < kSwatchCount; ++n) expected << QString("Swatch%1").arg(n);
    expected << "Button3" << "Image1" << "Memo1";
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
      visited << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
  }

  void anchorsFollowTheWindow() {
    TForm1& f = *form_;
    f.resize(900, 700);  // 183 wider, 158 taller
    QCOMPARE(f.ScrollBox1->geometry(), QRect(0, 200, 900, 370));
    QCOMPARE(f.Memo1->geometry(), QRect(0, 577, 900, 123));
    QCOMPARE(f.Button10->geometry(), QRect(825, 675, 75, 25));
    QCOMPARE(f.Button4->geometry(), QRect(820, 8, 75, 25));
    QCOMPARE(f.Button2->geometry(), QRect(320, 8, 241, 41));
    QCOMPARE(f.GroupBox2->geometry(), QRect(184, 96, 529, 97));
    QCOMPARE(f.childAt(850, 680), f.Button10);  // above Memo1
    f.resize(717, 542);
    QCOMPARE(f.Button10->geometry(), QRect(642, 517, 75, 25));
  }

  void widthTwelveHeightAbc() {
    TypeInto(form_->Edit1, "abc");
    TypeInto(form_->Edit2, "12");
    QCOMPARE(form_->PicWidth, 12);
    QCOMPARE(form_->PicHeight, 10);
    QCOMPARE(Pic().GetWidth(), 10);
    QCOMPARE(Pic().GetHeight(), 10);
    QCOMPARE(form_->Image1->size(), QSize(60, 60));
    // Fill covers the picture and nothing beyond it.
    PickPen(form_->Swatches[kRedSwatch], Qt::LeftButton);
    QTest::mouseClick(form_->Button3, Qt::LeftButton);
    QCOMPARE(Pic().GetWidth(), 10);
    for (ColorValue c : Pixels()) QCOMPARE(c, kRed);
  }

  void widthTenToFifteenPassesThroughOne() {
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, QPoint(1, 1));   // (0, 0)
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, QPoint(19, 1));  // (3, 0)
    QCOMPARE(Pic().GetPixel(3, 0), kBlack);
    form_->Edit2->setFocus();
    QTest::keyClick(form_->Edit2, Qt::Key_End);
    QTest::keyClick(form_->Edit2, Qt::Key_Backspace);
    QCOMPARE(Pic().GetWidth(), 1);
    QCOMPARE(form_->Image1->size(), QSize(6, 60));
    QTest::keyClick(form_->Edit2, Qt::Key_5);
    QCOMPARE(form_->Edit2->text(), QString("15"));
    QCOMPARE(Pic().GetWidth(), 15);
    QCOMPARE(form_->Image1->size(), QSize(90, 60));
    QCOMPARE(Pic().GetPixel(0, 0), kBlack);
    QCOMPARE(Pic().GetPixel(3, 0), kBlack);  // resized from the 10 columns the typing began with
    QCOMPARE(Pic().GetPixel(14, 9), kWhite);
  }

  void emptyBoxChangesNothing() {
    TypeInto(form_->Edit1, "");
    QCOMPARE(form_->Edit1->text(), QString());
    QCOMPARE(form_->PicHeight, 10);
    QCOMPARE(Pic().GetHeight(), 10);
    QTest::keyClicks(form_->Edit1, "4");
    QCOMPARE(Pic().GetHeight(), 4);
    QCOMPARE(form_->Image1->size(), QSize(60, 24));
  }

  void sizeTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("picWidth");
    QTest::addColumn<int>("viewWidth");
    QTest::addColumn<int>("pictureWidth");
    QTest::newRow("decimal") << "12" << 12 << 72 << 12;
    QTest::newRow("leading blanks") << "  12" << 12 << 72 << 12;
    QTest::newRow("sign") << "+7" << 7 << 42 << 7;
    QTest::newRow("dollar hex") << "$C" << 12 << 72 << 12;
    QTest::newRow("0x hex") << "0x0f" << 15 << 90 << 15;
    QTest::newRow("X hex") << "X10" << 16 << 96 << 16;
    QTest::newRow("trailing blank") << "12 " << 10 << 60 << 10;
    QTest::newRow("not a number") << "1.5" << 10 << 60 << 10;
    QTest::newRow("beyond 32 bits") << "2147483648" << 10 << 60 << 10;
    QTest::newRow("zero empties the picture") << "0" << 0 << 0 << 0;
    QTest::newRow("negative: the picture refuses") << "-5" << -5 << 0 << 10;
    QTest::newRow("larger than a picture may be") << "9000" << 9000 << 54000 << 10;
    QTest::newRow("larger than a widget may be") << "3000000" << 3000000 << 60 << 10;
    QTest::newRow("size times zoom overflows") << "$7FFFFFFF" << 2147483647 << 60 << 10;
  }

  void sizeTexts() {
    QFETCH(QString, text);
    QFETCH(int, picWidth);
    QFETCH(int, viewWidth);
    QFETCH(int, pictureWidth);
    form_->SetWidthText(text.toStdString());  // as the readers set the box
    QCOMPARE(form_->Edit2->text(), text);
    QCOMPARE(form_->PicWidth, picWidth);
    QCOMPARE(form_->Image1->width(), viewWidth);
    QCOMPARE(Pic().GetWidth(), pictureWidth);
    QCOMPARE(form_->PicHeight, 10);
    QCOMPARE(Pic().GetHeight(), 10);
    QCOMPARE(form_->Image1->height(), 60);
  }

  void sameTextRunsNothing() {
    form_->SetWidthText("12");
    form_->PicWidth = 99;  // would be overwritten if the size change ran
    form_->SetWidthText("12");
    QCOMPARE(form_->PicWidth, 99);
  }

  void importingFreezesSizeAndZoom() {
    form_->SetImporting(true);
    form_->Edit2->setFocus();
    QTest::keyClick(form_->Edit2, Qt::Key_End);
    QTest::keyClick(form_->Edit2, Qt::Key_Backspace);
    QTest::keyClicks(form_->Edit2, "5");
    form_->TrackBar1->setFocus();
    QTest::keyClick(form_->TrackBar1, Qt::Key_Home);
    QCOMPARE(form_->TrackBar1->value(), 1);
    QCOMPARE(form_->PicWidth, 10);
    QCOMPARE(Pic().GetWidth(), 10);
    QCOMPARE(form_->Image1->size(), QSize(60, 60));
    form_->SetImporting(false);
    form_->TrackBar1Change();
    QCOMPARE(Pic().GetWidth(), 15);
    QCOMPARE(form_->Image1->size(), QSize(15, 10));
  }

  void zoomLeavesPixelsUnchanged() {
    PickPen(form_->Swatches[kRedSwatch], Qt::RightButton);
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, QPoint(13, 7));   // (2, 1) black
    QTest::mouseClick(form_->Image1, Qt::RightButton, {}, QPoint(59, 59));  // (9, 9) red
    const auto before = Pixels();
    form_->TrackBar1->setFocus();
    QTest::keyClick(form_->TrackBar1, Qt::Key_Home);
    QCOMPARE(form_->TrackBar1->value(), 1);
    QCOMPARE(form_->Image1->size(), QSize(10, 10));
    QCOMPARE(Pixels(), before);
    QCOMPARE(Shown(QPoint(2, 1)), qRgb(0, 0, 0));
    QCOMPARE(Shown(QPoint(9, 9)), qRgb(255, 0, 0));
    QTest::keyClick(form_->TrackBar1, Qt::Key_End);
    QCOMPARE(form_->TrackBar1->value(), 20);
    QCOMPARE(form_->Image1->size(), QSize(200, 200));
    QCOMPARE(Pixels(), before);
    // Each pixel a 20 x 20 block, edges exact.
    QCOMPARE(Shown(QPoint(40, 20)), qRgb(0, 0, 0));
    QCOMPARE(Shown(QPoint(59, 39)), qRgb(0, 0, 0));
    QCOMPARE(Shown(QPoint(60, 39)), qRgb(255, 255, 255));
    QCOMPARE(Shown(QPoint(39, 20)), qRgb(255, 255, 255));
    QCOMPARE(Shown(QPoint(199, 199)), qRgb(255, 0, 0));
  }

  void paintingAtZoomSix() {
    QTest::mousePress(form_->Image1, Qt::LeftButton, {}, QPoint(13, 7));
    QCOMPARE(form_->ActiveButton, 0);
    QCOMPARE(Pic().GetPixel(2, 1), kBlack);
    int black = 0;
    for (ColorValue c : Pixels()) black += c == kBlack;
    QCOMPARE(black, 1);
    QTest::mouseRelease(form_->Image1, Qt::LeftButton, {}, QPoint(13, 7));
    QCOMPARE(form_->ActiveButton, -1);

    // A drag that leaves the view on the left and comes back.
    PickPen(form_->Swatches[kRedSwatch], Qt::LeftButton);
    QTest::mousePress(form_->Image1, Qt::LeftButton, {}, QPoint(1, 7));
    QCOMPARE(Pic().GetPixel(0, 1), kRed);
    DragTo(QPoint(-3, 13), Qt::LeftButton);  // less than a step outside: column 0
    QCOMPARE(Pic().GetPixel(0, 2), kRed);
    const auto before = Pixels();
    // Successive positions are joined by a line: only where it crosses the
    // picture does it paint.
    DragTo(QPoint(-6, 19), Qt::LeftButton);  // a whole step outside: nothing new
    DragTo(QPoint(-6, 55), Qt::LeftButton);  // down along the outside: nothing
    QCOMPARE(Pixels(), before);
    DragTo(QPoint(25, 55), Qt::LeftButton);  // back inside, in one move
    for (int x = 0; x <= 4; ++x) QCOMPARE(Pic().GetPixel(x, 9), kRed);
    QCOMPARE(Pic().GetPixel(5, 9), kWhite);
    QTest::mouseRelease(form_->Image1, Qt::LeftButton, {}, QPoint(25, 55));
    DragTo(QPoint(31, 31), Qt::NoButton);  // idle moves paint nothing
    QCOMPARE(Pic().GetPixel(5, 5), kWhite);
  }

  // A fast drag, a few mouse positions far apart, paints a solid line; a
  // new press starts anew rather than joining the last stroke.
  void fastDragPaintsASolidLine() {
    QTest::mousePress(form_->Image1, Qt::LeftButton, {}, QPoint(1, 1));
    DragTo(QPoint(55, 1), Qt::LeftButton);    // (9, 0)
    DragTo(QPoint(55, 55), Qt::LeftButton);   // (9, 9)
    DragTo(QPoint(1, 55), Qt::LeftButton);    // (0, 9)
    QTest::mouseRelease(form_->Image1, Qt::LeftButton, {}, QPoint(1, 55));
    for (int i = 0; i < 10; ++i) {
      QCOMPARE(Pic().GetPixel(i, 0), kBlack);
      QCOMPARE(Pic().GetPixel(9, i), kBlack);
      QCOMPARE(Pic().GetPixel(i, 9), kBlack);
    }
    int black = 0;
    for (ColorValue c : Pixels()) black += c == kBlack;
    QCOMPARE(black, 28);
    QTest::mousePress(form_->Image1, Qt::LeftButton, {}, QPoint(31, 31));  // (5, 5) alone
    QTest::mouseRelease(form_->Image1, Qt::LeftButton, {}, QPoint(31, 31));
    QCOMPARE(Pic().GetPixel(5, 5), kBlack);
    QCOMPARE(Pic().GetPixel(3, 7), kWhite);
  }

  // Alt+click: the button's pen takes the pixel's colour, nothing is
  // painted, and no undo step is made.
  void altClickPicksTheColour() {
    Pic().SetPixel(2, 1, 0x123456);
    const auto pixels = Pixels();
    QTest::mouseClick(form_->Image1, Qt::RightButton, Qt::AltModifier, QPoint(13, 7));
    QCOMPARE(form_->PenColors[1], ColorValue{0x123456});
    QCOMPARE(form_->PenColors[0], ColorValue{0x000000});
    QTest::mouseClick(form_->Image1, Qt::LeftButton, Qt::AltModifier, QPoint(13, 200));  // below the picture
    QCOMPARE(form_->PenColors[0], ColorValue{0x000000});
    QCOMPARE(Pixels(), pixels);
    QCOMPARE(form_->ActiveButton, -1);
  }

  void buttonSwitching() {
    PickPen(form_->Swatches[kRedSwatch], Qt::RightButton);
    PickPen(form_->Panel3, Qt::MiddleButton);
    QCOMPARE(form_->PenColors[1], kRed);
    QCOMPARE(form_->PenColors[2], ColorValue{0x555555});
    QCOMPARE(form_->PenColors[0], kBlack);

    QTest::mousePress(form_->Image1, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(Pic().GetPixel(0, 0), kBlack);
    QTest::mousePress(form_->Image1, Qt::RightButton, {}, QPoint(7, 1));  // left still held
    QCOMPARE(form_->ActiveButton, 1);
    QCOMPARE(Pic().GetPixel(1, 0), kRed);
    QTest::mouseRelease(form_->Image1, Qt::RightButton, {}, QPoint(7, 1));
    QCOMPARE(form_->ActiveButton, -1);
    DragTo(QPoint(13, 1), Qt::LeftButton);  // left held, but painting has ended
    QCOMPARE(Pic().GetPixel(2, 0), kWhite);
    QTest::mouseRelease(form_->Image1, Qt::LeftButton, {}, QPoint(13, 1));

    QTest::mouseClick(form_->Image1, Qt::MiddleButton, {}, QPoint(19, 1));
    QCOMPARE(Pic().GetPixel(3, 0), ColorValue{0x555555});
    // Other buttons neither paint nor pick.
    QTest::mouseClick(form_->Image1, Qt::BackButton, {}, QPoint(25, 1));
    QCOMPARE(Pic().GetPixel(4, 0), kWhite);
  }

  void fillThenGrow() {
    PickPen(form_->Swatches[kRedSwatch], Qt::LeftButton);
    QTest::mouseClick(form_->Button3, Qt::LeftButton);
    for (ColorValue c : Pixels()) QCOMPARE(c, kRed);
    PickPen(form_->Panel4, Qt::LeftButton);  // the brush keeps the last fill's colour
    TypeInto(form_->Edit2, "12");
    QCOMPARE(Pic().GetWidth(), 12);
    QCOMPARE(Pic().GetPixel(10, 0), kRed);
    QCOMPARE(Pic().GetPixel(11, 9), kRed);
  }

  void viewPaintsOnlyTheChangedSquare() {
    PaintRecorder recorder;
    form_->Image1->installEventFilter(&recorder);
    QTest::qWait(20);
    recorder.regions.clear();
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, QPoint(13, 7));
    QTRY_VERIFY(!recorder.regions.empty());
    QRegion painted;
    for (const QRegion& r : recorder.regions) painted += r;
    QCOMPARE(painted, QRegion(12, 6, 6, 6));

    // Many writes in one handler: one repaint of their bounding rectangle.
    recorder.regions.clear();
    for (int i = 0; i < 5; ++i) Pic().SetPixel(1 + i, 2 + i, kRed);
    QTRY_VERIFY(!recorder.regions.empty());
    QTest::qWait(20);
    QCOMPARE(recorder.regions.size(), std::size_t{1});
    QCOMPARE(recorder.regions[0], QRegion(6, 12, 30, 30));
    form_->Image1->removeEventFilter(&recorder);
  }

  void viewStretchesAnImportedPicture() {
    // An import can leave the Picture at another size than the view's over
    // the zoom: it is drawn squeezed or stretched, one picture pixel per
    // screen pixel.
    for (const QSize size : {QSize(5, 5), QSize(7, 13), QSize(90, 80)}) {
      std::vector<ColorValue> pixels(static_cast<std::size_t>(size.width() * size.height()));
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = RgbToColor(i * 7 % 256, i % 256, i / 256);
      Pic().Replace(size.width(), size.height(), pixels);
      QCOMPARE(form_->Image1->size(), QSize(60, 60));
      const QImage shown = form_->Image1->grab().toImage();
      for (int y = 0; y < 60; y += 7) {
        for (int x = 0; x < 60; ++x) {
          const int px = StretchedPixel(x, 60, size.width());
          const int py = StretchedPixel(y, 60, size.height());
          const ColorValue c = Pic().GetPixel(px, py);
          QCOMPARE(shown.pixel(x, y), qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
        }
      }
    }
  }

  void largeViewScrolls() {
    form_->TrackBar1->setValue(20);
    form_->SetWidthText("300");
    form_->SetHeightText("300");
    QCOMPARE(form_->Image1->size(), QSize(6000, 6000));
    QScrollBar* h = form_->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = form_->ScrollBox1->verticalScrollBar();
    QVERIFY(h->maximum() > 0);
    QVERIFY(v->maximum() > 0);
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    // The bottom right pixel, painted with the mouse where it now shows.
    QWidget* viewport = form_->ScrollBox1->viewport();
    const QPoint corner = form_->Image1->mapFrom(viewport, QPoint(viewport->width() - 1, viewport->height() - 1));
    QCOMPARE(corner, QPoint(5999, 5999));
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, corner);
    QCOMPARE(Pic().GetPixel(299, 299), kBlack);
    const QImage seen = viewport->grab().toImage();
    QCOMPARE(seen.pixel(viewport->width() - 1, viewport->height() - 1), qRgb(0, 0, 0));
    QCOMPARE(seen.pixel(viewport->width() - 21, viewport->height() - 1), qRgb(255, 255, 255));
  }

  void statementToClipboard() {
    form_->Memo1->setPlainText("old text");
    form_->Edit2->setFocus();
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    const QString clip = QGuiApplication::clipboard()->text();
    const QStringList lines = clip.split("\r\n");
    QCOMPARE(lines.size(), 4);  // three lines, each ended by CR LF
    QVERIFY(lines[3].isEmpty());
    QCOMPARE(lines[0].size(), 276);
    QCOMPARE(lines[1].size(), 279);
    QCOMPARE(lines[2].size(), 51);
    QVERIFY(lines[0].startsWith("DIMGROB_P(G?, 10, 10, {#7FFF7FFF7FFF7FFF:64h ,"));
    QVERIFY(lines[2].endsWith("#7FFF7FFF7FFF7FFF:64h });"));
    const auto expected = WriteDimgrobStatement("10", "10", Pic(), TransparentMarker);
    QCOMPARE(clip, QString::fromStdString(expected.Joined("\r\n")));
    QVERIFY(!clip.contains("\n\n") && !clip.contains(QRegularExpression("[^\r]\n")));
    // Memo1 holds the same lines, all selected, and has the focus.
    QCOMPARE(form_->Memo1->toPlainText(), QString::fromStdString(expected.Joined("\n")));
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    QCOMPARE(form_->Memo1->SelectedText(), form_->Memo1->toPlainText());
    QCOMPARE(form_->Memo1->LineCount(), 4);  // the caret may stand after the last break
  }

  void statementUsesTheTransparentSwatch() {
    form_->Swatches[15]->SetColor(kRed);
    PickPen(form_->Swatches[kRedSwatch], Qt::LeftButton);
    QTest::mouseClick(form_->Image1, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    const QString clip = QGuiApplication::clipboard()->text();
    QVERIFY(clip.startsWith("DIMGROB_P(G?, 10, 10, {#7FFF7FFF7FFF8001:64h ,"));
  }

  // The header states the picture's own size, whatever the width box
  // holds: the pixels after it are always what it says.
  void statementHeaderStatesThePictureSize_data() {
    QTest::addColumn<QString>("widthBox");
    QTest::addColumn<QString>("header");
    QTest::newRow("16") << "16" << "DIMGROB_P(G?, 16, 10, {";
    QTest::newRow("abc") << "abc" << "DIMGROB_P(G?, 10, 10, {";
    QTest::newRow("empty") << "" << "DIMGROB_P(G?, 10, 10, {";
    QTest::newRow("007") << "007" << "DIMGROB_P(G?, 7, 10, {";
    QTest::newRow("blank 16") << " 16" << "DIMGROB_P(G?, 16, 10, {";
    QTest::newRow("$10") << "$10" << "DIMGROB_P(G?, 16, 10, {";
    QTest::newRow("0") << "0" << "DIMGROB_P(G?, 0, 10, {});";
  }

  void statementHeaderStatesThePictureSize() {
    QFETCH(QString, widthBox);
    QFETCH(QString, header);
    form_->Edit2->setFocus();
    QTest::keyClick(form_->Edit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form_->Edit2, Qt::Key_Delete);
    QTest::keyClicks(form_->Edit2, widthBox);
    QCOMPARE(form_->Edit2->text(), widthBox);
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    const QString clip = QGuiApplication::clipboard()->text();
    QVERIFY2(clip.startsWith(header), qPrintable(clip.left(40)));
    // As many pixels follow as the header says: the statement reads back to
    // the same size.
    form_->Memo1->setPlainText(clip);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(Pic().GetWidth(), header.section(", ", 1, 1).toInt());
  }

  void selectAllCopiesMemoText() {
    form_->Memo1->setFocus();
    QTest::keyClicks(form_->Memo1, "abc");
    QTest::keyClick(form_->Memo1, Qt::Key_Return);
    QTest::keyClicks(form_->Memo1, "de");
    form_->Edit2->setFocus();
    QTest::mouseClick(form_->Button10, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("abc\r\nde"));
    QCOMPARE(QApplication::focusWidget(), form_->Memo1);
    QCOMPARE(form_->Memo1->SelectedText(), QString("abc\nde"));
    // After a statement, Select all copies exactly the statement again.
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    const QString statement = QGuiApplication::clipboard()->text();
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(form_->Button10, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), statement);
  }

  // A statement taller and wider than the text area gets its scroll bars,
  // and "Select all", lying over the area's corner, covers neither a bar
  // nor the statement's last line.
  void selectAllButtonCoversNoText() {
    form_->Edit1->setText("40");  // 10 x 40: a statement of 14 lines
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    MemoEdit* memo = form_->Memo1;
    QVERIFY(memo->verticalScrollBar()->isVisible());
    QVERIFY(memo->horizontalScrollBar()->isVisible());
    const QRect button(memo->mapFromParent(form_->Button10->pos()), form_->Button10->size());
    QVERIFY(button.intersects(memo->rect()));
    QVERIFY(!memo->TextViewport().intersects(button));
    QVERIFY(!memo->verticalScrollBar()->geometry().intersects(button));
    QVERIFY(!memo->horizontalScrollBar()->geometry().intersects(button));
    // The caret stands on the empty line after the statement, in view; the
    // statement's last line is just above it.
    const int last = memo->LineCount() - 1;
    QCOMPARE(memo->CursorPosition().line, last);
    QVERIFY(memo->TextViewport().contains(memo->LineRect(last)));
    QVERIFY(memo->TextViewport().contains(memo->LineRect(last - 1)));
    // So it stays at a larger window.
    form_->resize(900, 700);
    QVERIFY(!memo->TextViewport().intersects(QRect(memo->mapFromParent(form_->Button10->pos()), form_->Button10->size())));
  }

  void failureReport_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Cannot open clipboard" << "Cannot open clipboard.";
    QTest::newRow("full stop") << "Invalid picture." << "Invalid picture.";
    QTest::newRow("bracket") << "Bad value (12)" << "Bad value (12)";
  }

  void failureReport() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // A failure escaping an event reaches the report, and the loop goes on.
    auto* failing = new FailingControl(form_.get(), message.toStdString());
    failing->setGeometry(600, 60, 20, 20);
    failing->show();
    QTest::mouseClick(failing, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(reports_, QStringList{shown});
    QCOMPARE(reportCaptions_, QStringList{ApplicationTitle(QCoreApplication::applicationFilePath())});
    QCOMPARE(reportCaptions_[0], QString("Ui_window_tests"));
    reports_.clear();
    // The same through a handler's guard, and the window works on.
    QPushButton button("x", form_.get());
    connect(&button, &QPushButton::clicked, [&] { RunGuarded([&] { throw Failure(message.toStdString()); }); });
    button.setGeometry(600, 30, 20, 20);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(reports_, QStringList{shown});
    reports_.clear();
    reportCaptions_.clear();
    QTest::mouseClick(form_->Button2, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("DIMGROB_P"));
  }
};

int main(int argc, char** argv) {
  tessaline::Application app(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
