// The editor window around Form1: menus, the picture as a document (save,
// open, export, the question before unsaved work is lost), the recovery
// file, and drops. Real events on the real window, with the file dialogs
// and questions answered by the test.

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QUrl>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <functional>
#include <memory>
#include <vector>

#include "core/calc_color.h"
#include "core/recovery_file.h"
#include "platform/file_lock.h"
#include "statements/image_files.h"
#include "tests/core/bmp_builder.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/autosave.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/help_window.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"
#include "tests/support/address_space_limit.h"

using namespace tessaline;

namespace {

constexpr int kRedSwatch = 6;  // 0x0000FF
constexpr ColorValue kRed = 0x0000FF;
constexpr ColorValue kPurple = 0x800080;

}  // namespace

class EditorWindowTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  QTemporaryDir files_;
  std::unique_ptr<EditorWindow> window_;
  QStringList reports_;
  QStringList questions_;
  std::vector<SaveAnswer> saveAnswers_;  // answered in turn
  bool yes_ = true;
  QString savePath_;  // what the save dialog answers; empty cancels
  QStringList dialogStarts_;  // where each dialog was opened, in turn

  TForm1* Form() { return window_->Form(); }
  Picture& Pic() { return Form()->GetPicture(); }
  std::vector<ColorValue> Pixels() { return {Pic().Pixels().begin(), Pic().Pixels().end()}; }
  QString File(const QString& name) { return files_.filePath(name); }
  QString SettingsPath() { return config_.filePath(QStringLiteral("Quorvane/Ostravel/Tilvenna.ini")); }

  void TypeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }

  void Paint(int swatch, QPoint at) {
    QTest::mouseClick(Form()->Swatches[swatch], Qt::LeftButton, {}, QPoint(12, 12));
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, {}, at);
  }

  // A 3 x 2 picture with a transparent pixel (the transparent swatch made
  // purple) and a red one.
  void MakePicture() {
    Form()->Swatches[kTransparentSwatch]->SetColor(kPurple);
    Form()->Edit2->setText("3");
    Form()->Edit1->setText("2");
    Paint(kRedSwatch, QPoint(1, 1));
    Pic().SetPixel(2, 1, kPurple);
  }

  void NewWindow() {
    window_ = std::make_unique<EditorWindow>();
    window_->Dialogs.open = [this](QWidget*, const QString&, const QString& start,
                                   const QStringList&) -> std::optional<QString> {
      dialogStarts_ << start;
      if (savePath_.isEmpty()) return std::nullopt;
      return savePath_;
    };
    window_->Dialogs.save = [this](QWidget*, const QString&, const QString& start, const QStringList& filters,
                                   QString* filter) -> std::optional<QString> {
      dialogStarts_ << start;
      if (savePath_.isEmpty()) return std::nullopt;
      if (savePath_.endsWith(".bmp")) *filter = filters.value(1);
      return savePath_;
    };
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  bool TryClose() {
    window_->close();
    return !window_->isVisible();
  }

  // A recovery file as an editor that is gone left it, `age` seconds old.
  QString WriteOrphan(const QString& name, const std::vector<std::uint8_t>& bytes, int age = 0) {
    QDir().mkpath(Autosave::Folder());
    const QString path = Autosave::Folder() + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    file.flush();  // the time after the last write
    file.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
    return path;
  }
  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Leaves the state folder empty for the next test.
  static void RemoveRecoveryFiles() { QDir(Autosave::Folder()).removeRecursively(); }

 private slots:
  void initTestCase() {
    QVERIFY(state_.isValid() && config_.isValid() && files_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    SetQuestionPresenter([this](const QString&, const QString& question) {
      questions_ << question;
      return yes_;
    });
    SetSaveQuestionPresenter([this](const QString&, const QString& question) {
      questions_ << question;
      if (saveAnswers_.empty()) return SaveAnswer::kCancel;
      const SaveAnswer answer = saveAnswers_.front();
      saveAnswers_.erase(saveAnswers_.begin());
      return answer;
    });
  }

  void init() {
    reports_.clear();
    questions_.clear();
    saveAnswers_.clear();
    savePath_.clear();
    dialogStarts_.clear();
    yes_ = true;
    // Each test starts from what a first run sees, not from the view and
    // folders the last test's window left.
    QFile::remove(SettingsPath());
    test::ForgetSavedSettings();
    RemoveRecoveryFiles();
    NewWindow();
  }

  void cleanup() {
    if (window_ && window_->isVisible()) {
      saveAnswers_ = {SaveAnswer::kDiscard};
      window_->close();
    }
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  void menusAroundTheLayout() {
    const QStringList menus = [this] {
      QStringList titles;
      for (QAction* a : window_->menuBar()->actions()) titles << a->text();
      return titles;
    }();
    QCOMPARE(menus, QStringList({"&File", "&Edit", "&Image", "&View", "Fra&me", "&Layer", "&Tools", "&Swatches", "&Help"}));
    QCOMPARE(window_->SaveAction->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(window_->OpenAction->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(window_->NewAction->shortcut(), QKeySequence(QKeySequence::New));
    QCOMPARE(Form()->History->UndoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
    QVERIFY(Form()->History->RedoAction()->shortcuts().contains(QKeySequence("Ctrl+Y")));
    // The layout keeps its places below the menu bar and right of the tool
    // bar; the window grew by the bars' heights and the tool bar's width.
    QCOMPARE(Form()->size(), QSize(717, 542));
    QCOMPARE(Form()->y(), window_->menuBar()->height());
    QCOMPARE(Form()->Button2->geometry(), QRect(320, 8, 241, 41));
    auto* tools = window_->findChild<QToolBar*>("ToolBar");
    QVERIFY(tools != nullptr);
    QCOMPARE(window_->height(), 542 + window_->menuBar()->height() + window_->statusBar()->height());
    QCOMPARE(window_->width(), 717 + tools->width());
    QCOMPARE(Form()->x(), tools->geometry().right() + 1);  // beside the layout
    // Made smaller, the window stops where the controls would overlap.
    window_->resize(300, 200);
    QCOMPARE(Form()->width(), 717);
    QCOMPARE(Form()->height(), 390);
    QVERIFY(Form()->ScrollBox1->geometry().bottom() < Form()->Memo1->geometry().top());
    QVERIFY(Form()->ScrollBox1->height() >= 60);
    // Help > Help opens the help window, as the Help button does.
    window_->HelpAction->trigger();
    QVERIFY(Form()->Form2->isVisible());
    // View zooms with the slider.
    window_->ZoomInAction->trigger();
    QCOMPARE(Form()->TrackBar1->value(), 7);
    QCOMPARE(Form()->Image1->size(), QSize(70, 70));
    window_->ActualSizeAction->trigger();
    QCOMPARE(Form()->Image1->size(), QSize(10, 10));
  }

  // The tools' bar stands at the left of the picture, one button a tool,
  // each with its icon drawn at the menu's size and at the bar's.
  void toolBarBesideThePicture() {
    auto* bar = window_->findChild<QToolBar*>("ToolBar");
    QVERIFY(bar != nullptr);
    QCOMPARE(window_->toolBarArea(bar), Qt::LeftToolBarArea);
    QCOMPARE(bar->orientation(), Qt::Vertical);
    QVERIFY(bar->isMovable());
    QCOMPARE(bar->iconSize(), QSize(24, 24));
    struct Expected {
      QAction* action;
      Tool tool;
      QString toolTip;
      QString menuText;
    };
    const Expected expected[] = {
        {window_->BucketAction, Tool::kBucket, "Bucket Fill (G)", "&Bucket Fill"},
        {window_->LineAction, Tool::kLine, "Line (L)", "&Line"},
        {window_->RectangleAction, Tool::kRectangle, "Rectangle (R) - Shift: filled", "&Rectangle (Shift: filled)"},
        {window_->EllipseAction, Tool::kEllipse, "Ellipse (U) - Shift: filled", "Ell&ipse (Shift: filled)"},
        {window_->EyedropperAction, Tool::kEyedropper, "Eyedropper (I)", "&Eyedropper"},
        {window_->SelectAction, Tool::kSelect, "Select (M) - Ctrl+drag: copy", "&Select (Ctrl: copy)"},
        {window_->PenAction, Tool::kPen, "Pen (B)", "&Pen"},
    };
    QCOMPARE(bar->actions().size(), qsizetype(std::size(expected)));
    QVERIFY(window_->PenAction->isChecked());
    QSet<QByteArray> drawings;  // one of its own for each tool
    for (const Expected& e : expected) {
      QVERIFY2(bar->actions().contains(e.action), qPrintable(e.toolTip));
      QCOMPARE(e.action->toolTip(), e.toolTip);
      QCOMPARE(e.action->text(), e.menuText);
      const QList<QSize> sizes = e.action->icon().availableSizes();
      QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(24, 24)), qPrintable(e.toolTip));
      // Drawn on nothing: the bar shows through around the drawing.
      const QImage drawn = e.action->icon().pixmap(QSize(24, 24)).toImage();
      QCOMPARE(drawn.size(), QSize(24, 24));
      QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
      drawings.insert(QByteArray(reinterpret_cast<const char*>(drawn.constBits()), drawn.sizeInBytes()));
      // Pressing the button picks the tool.
      QWidget* button = bar->widgetForAction(e.action);
      QVERIFY(button != nullptr && button->isVisible());
      QTest::mouseClick(button, Qt::LeftButton);
      QCOMPARE(Form()->CurrentTool, e.tool);
      QVERIFY(e.action->isChecked());
    }
    QCOMPARE(drawings.size(), qsizetype(std::size(expected)));
  }

  void statusBarShowsThePixelTheZoomAndThePens() {
    auto* pixel = window_->statusBar()->findChild<QLabel*>("PixelStatus");
    auto* zoom = window_->statusBar()->findChild<QLabel*>("ZoomStatus");
    QVERIFY(pixel && zoom);
    QCOMPARE(zoom->text(), QString("Zoom 6"));
    Pic().SetPixel(2, 1, kRed);
    // Hovering, no button held: pixel (2, 1) at zoom 6.
    QMouseEvent move(QEvent::MouseMove, QPointF(14, 8), Form()->Image1->mapToGlobal(QPointF(14, 8)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form()->Image1, &move);
    QCOMPARE(pixel->text(), QString("(2, 1)  #FF0000  calculator #7C00"));
    QCOMPARE(Pic().GetPixel(2, 1), kRed);  // hovering paints nothing
    // The pens' chips follow the swatches pressed.
    auto* right = window_->statusBar()->findChild<QLabel*>("PenChip1");
    QVERIFY(right != nullptr);
    QTest::mouseClick(Form()->Swatches[kRedSwatch], Qt::RightButton, {}, QPoint(12, 12));
    QCOMPARE(right->palette().color(QPalette::Window), QColor(255, 0, 0));
    window_->ZoomInAction->trigger();
    QCOMPARE(zoom->text(), QString("Zoom 7"));
  }

  // Ctrl+wheel zooms about the pixel under the cursor: it stays there.
  void wheelZoomKeepsThePixelUnderTheCursor() {
    Form()->Edit2->setText("200");
    Form()->Edit1->setText("150");
    QScrollBar* h = Form()->ScrollBox1->horizontalScrollBar();
    QScrollBar* v = Form()->ScrollBox1->verticalScrollBar();
    h->setValue(300);
    v->setValue(200);
    const QPoint cursor(123, 45);  // in the viewport
    auto pixelUnder = [&] {
      const int zoom = Form()->TrackBar1->value();
      return QPoint((h->value() + cursor.x()) / zoom, (v->value() + cursor.y()) / zoom);
    };
    const QPoint before = pixelUnder();
    for (const int delta : {120, 120, -120, 120}) {
      const QPoint at = Form()->Image1->mapFrom(Form()->ScrollBox1->viewport(), cursor);
      QWheelEvent wheel(at, Form()->Image1->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::ControlModifier, Qt::NoScrollPhase, false);
      QCoreApplication::sendEvent(Form()->Image1, &wheel);
      QCOMPARE(pixelUnder(), before);
    }
    QCOMPARE(Form()->TrackBar1->value(), 8);
    QCOMPARE(Form()->Image1->size(), QSize(1600, 1200));
    QCOMPARE(Form()->History->Stack()->count(), 2);  // the two sizes; zooming is no step
  }

  // View > Pixel Grid, Transparency as Checkerboard, Calculator Colours:
  // what the view draws, pixel by pixel.
  void viewOptions() {
    Form()->Edit2->setText("4");
    Form()->Edit1->setText("3");
    Pic().SetPixel(1, 0, 0x123456);
    Pic().SetPixel(2, 0, TransparentMarker);
    auto shown = [this](int x, int y) { return Form()->Image1->grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0); };
    QCOMPARE(shown(9, 3), qRgb(0x56, 0x34, 0x12));
    QCOMPARE(shown(13, 2), qRgb(0xFE, 0xFF, 0xFF));

    window_->CalculatorColorsAction->trigger();
    QCOMPARE(shown(9, 3), qRgb(0x52, 0x31, 0x10));  // five bits a channel, widened again
    window_->CalculatorColorsAction->trigger();

    window_->CheckerboardAction->trigger();
    QCOMPARE(shown(13, 2), qRgb(0xC8, 0xC8, 0xC8));  // squares of 8: (1, 0) dark
    QCOMPARE(shown(16, 2), qRgb(0xFF, 0xFF, 0xFF));  // (2, 0) light
    QCOMPARE(shown(9, 3), qRgb(0x56, 0x34, 0x12));   // other pixels as they are
    // The transparent swatch recoloured: its colour is the checkered one.
    Form()->Swatches[kTransparentSwatch]->SetColor(0x123456);
    Form()->Image1->repaint();
    QCOMPARE(shown(13, 2), qRgb(0xFE, 0xFF, 0xFF));
    QCOMPARE(shown(9, 3), qRgb(0xC8, 0xC8, 0xC8));
    window_->CheckerboardAction->trigger();

    window_->GridAction->trigger();
    QCOMPARE(shown(6, 3), qRgb(0x80, 0x80, 0x80));  // the left edge of pixel (1, 0)
    QCOMPARE(shown(9, 6), qRgb(0x80, 0x80, 0x80));  // the top edge of pixel (1, 1)
    QCOMPARE(shown(9, 3), qRgb(0x56, 0x34, 0x12));
    // Below 4 screen pixels a picture pixel, no grid.
    Form()->TrackBar1->setValue(3);
    QCOMPARE(shown(3, 1), qRgb(0x56, 0x34, 0x12));
    window_->GridAction->trigger();
  }

  // All three views at once over a whole picture, drawn in one piece,
  // against the rules worked out pixel by pixel: transparent runs wider
  // than a checker square, grid lines through them, and colours through
  // the calculator's channels.
  void allViewsOverTheWholePicture() {
    Form()->Edit2->setText("7");
    Form()->Edit1->setText("5");
    Form()->TrackBar1->setValue(6);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const bool transparent = (x + y) % 3 == 0 || (y == 2 && x >= 2);  // a run of 5 in row 2
        Pic().SetPixel(x, y, transparent ? TransparentMarker : RgbToColor(x * 37, y * 51, 200 - x * 9));
      }
    }
    window_->GridAction->trigger();
    window_->CheckerboardAction->trigger();
    window_->CalculatorColorsAction->trigger();
    const QImage seen = Form()->Image1->grab().toImage();
    QCOMPARE(seen.size(), QSize(42, 30));
    for (int y = 0; y < seen.height(); ++y) {
      for (int x = 0; x < seen.width(); ++x) {
        const ColorValue c = Pic().GetPixel(x / 6, y / 6);
        QRgb expected;
        if (x % 6 == 0 || y % 6 == 0) {
          expected = qRgb(0x80, 0x80, 0x80);
        } else if (c == TransparentMarker) {
          expected = ((x / 8 + y / 8) & 1) ? qRgb(0xC8, 0xC8, 0xC8) : qRgb(0xFF, 0xFF, 0xFF);
        } else {
          const ColorValue shown = CalcColorToColor(ColorToCalcColor(c, TransparentMarker));
          expected = qRgb(RedOf(shown), GreenOf(shown), BlueOf(shown));
        }
        QVERIFY2(seen.pixel(x, y) == expected, qPrintable(QString("at (%1, %2)").arg(x).arg(y)));
      }
    }
    window_->GridAction->trigger();
    window_->CheckerboardAction->trigger();
    window_->CalculatorColorsAction->trigger();
  }

  // The tools through real events, each one undo step.
  void tools() {
    // An enclosed area: a black ring around (2, 2) on white.
    Form()->Edit2->setText("6");
    Form()->Edit1->setText("6");
    for (int i = 1; i <= 3; ++i) {
      Pic().SetPixel(i, 1, kBlack);
      Pic().SetPixel(i, 3, kBlack);
      Pic().SetPixel(1, i, kBlack);
      Pic().SetPixel(3, i, kBlack);
    }
    const int steps = Form()->History->Stack()->count();
    QTest::keyClick(window_.get(), Qt::Key_G);  // the bucket
    QCOMPARE(Form()->CurrentTool, Tool::kBucket);
    QTest::mouseClick(Form()->Swatches[kRedSwatch], Qt::LeftButton, {}, QPoint(12, 12));
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, {}, QPoint(2 * 6 + 1, 2 * 6 + 1));
    QCOMPARE(Pic().GetPixel(2, 2), kRed);
    QCOMPARE(Pic().GetPixel(0, 0), kWhite);  // outside the ring
    QCOMPARE(Form()->History->Stack()->count(), steps + 1);
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Bucket Fill"));

    // A line follows the mouse: only its last place stays.
    window_->LineAction->trigger();
    QTest::mousePress(Form()->Image1, Qt::LeftButton, {}, QPoint(1, 31));  // (0, 5)
    for (const QPoint p : {QPoint(13, 31), QPoint(31, 13), QPoint(31, 31)}) {
      QMouseEvent move(QEvent::MouseMove, p, Form()->Image1->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(Form()->Image1, &move);
    }
    QTest::mouseRelease(Form()->Image1, Qt::LeftButton, {}, QPoint(31, 31));  // (5, 5)
    for (int x = 0; x <= 5; ++x) QCOMPARE(Pic().GetPixel(x, 5), kRed);
    QCOMPARE(Pic().GetPixel(5, 2), kWhite);  // the line to (5, 2) was taken back
    QCOMPARE(Form()->History->Stack()->count(), steps + 2);

    // A rectangle, filled with Shift; the eyedropper.
    QTest::keyClick(window_.get(), Qt::Key_R);
    QTest::mousePress(Form()->Image1, Qt::LeftButton, Qt::ShiftModifier, QPoint(25, 1));  // (4, 0)
    QMouseEvent drag(QEvent::MouseMove, QPointF(31, 7), Form()->Image1->mapToGlobal(QPointF(31, 7)), Qt::NoButton,
                     Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(Form()->Image1, &drag);
    QTest::mouseRelease(Form()->Image1, Qt::LeftButton, Qt::ShiftModifier, QPoint(31, 7));  // (5, 1)
    for (const QPoint p : {QPoint(4, 0), QPoint(5, 0), QPoint(4, 1), QPoint(5, 1)}) QCOMPARE(Pic().GetPixel(p.x(), p.y()), kRed);
    QCOMPARE(Pic().GetPixel(3, 0), kWhite);
    QTest::keyClick(window_.get(), Qt::Key_I);
    QTest::mouseClick(Form()->Image1, Qt::MiddleButton, {}, QPoint(13, 13));  // (2, 2), red
    QCOMPARE(Form()->PenColors[2], kRed);
    QCOMPARE(Form()->History->Stack()->count(), steps + 3);  // picking is no step
    // Each undo takes one tool's work back.
    Form()->History->UndoAction()->trigger();
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pic().GetPixel(3, 5), kWhite);
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pic().GetPixel(2, 2), kWhite);
    window_->PenAction->trigger();
    QCOMPARE(Form()->CurrentTool, Tool::kPen);
  }

  void palettes() {
    auto write = [this](const QString& name, const QByteArray& text) {
      QFile file(File(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(text);
    };
    auto colours = [this] {
      std::vector<ColorValue> c;
      for (int n = 0; n < kSwatchCount; ++n) c.push_back(Form()->Swatches[n]->Color());
      return c;
    };
    // Three formats; a shorter palette fills from the first swatch.
    write("three.gpl", "GIMP Palette\nName: three\n# a comment\n255 0 0 red\n0 255 0\n0 0 255\n");
    window_->ImportPalette(File("three.gpl"));
    QCOMPARE(Form()->Swatches[0]->Color(), ColorValue{0x0000FF});
    QCOMPARE(Form()->Swatches[2]->Color(), ColorValue{0xFF0000});
    QCOMPARE(Form()->Swatches[3]->Color(), DefaultSwatchColor(3));
    write("two.pal", "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n");
    window_->ImportPalette(File("two.pal"));
    QCOMPARE(Form()->Swatches[1]->Color(), ColorValue{0x060504});
    write("list.txt", "#abcdef\n#123456\n");
    window_->ImportPalette(File("list.txt"));
    QCOMPARE(Form()->Swatches[0]->Color(), ColorValue{0xEFCDAB});

    // A broken file: a report naming the file and the line, nothing changed.
    const std::vector<ColorValue> before = colours();
    write("bad.gpl", "GIMP Palette\n1 2 3\n1 2\n");
    QVERIFY(!RunGuarded([&] { window_->ImportPalette(File("bad.gpl")); }));
    QCOMPARE(reports_.size(), 1);
    QVERIFY2(reports_.front().startsWith("bad.gpl: line 3"), qPrintable(reports_.front()));
    reports_.clear();
    QCOMPARE(colours(), before);

    // Exported and read back, each format.
    for (const QString& name : {QString("out.gpl"), QString("out.pal"), QString("out.txt")}) {
      window_->ExportPalette(File(name));
      window_->ResetColoursAction->trigger();
      QCOMPARE(Form()->Swatches[0]->Color(), DefaultSwatchColor(0));
      window_->ImportPalette(File(name));
      QCOMPARE(colours(), before);
    }
  }

  // A palette paints: swatches 0 to 14 take its colours, the transparent
  // swatch keeps its own, and the status bar says what a longer palette
  // gave up.
  void paletteKeepsTheTransparentSwatch_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("status");
    QTest::newRow("3") << 3 << "";
    QTest::newRow("15") << 15 << "";
    QTest::newRow("16, the last meant as transparent") << 16 << "Used the first 15 of the palette's 16 colours";
    QTest::newRow("20") << 20 << "Used the first 15 of the palette's 20 colours";
  }

  void paletteKeepsTheTransparentSwatch() {
    QFETCH(int, count);
    QFETCH(QString, status);
    MakePicture();  // a transparent pixel, the transparent swatch purple
    QByteArray text = "GIMP Palette\n";
    for (int i = 0; i < count; ++i) text += QByteArray::number(i) + " 1 2\n";
    QFile file(File("palette.gpl"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    window_->statusBar()->clearMessage();
    std::vector<ColorValue> before;
    for (int n = 0; n < kSwatchCount; ++n) before.push_back(Form()->Swatches[n]->Color());
    window_->ImportPalette(File("palette.gpl"));
    for (int n = 0; n < kTransparentSwatch; ++n) {
      QCOMPARE(Form()->Swatches[n]->Color(), n < count ? RgbToColor(std::uint8_t(n), 1, 2) : before[std::size_t(n)]);
    }
    QCOMPARE(Form()->Swatches[kTransparentSwatch]->Color(), kPurple);
    QCOMPARE(Form()->TransparentColor(), Pic().GetPixel(2, 1));  // still transparent
    QCOMPARE(window_->statusBar()->currentMessage(), status);
  }

  // A box holding no size is framed in red, says why in its tooltip and in
  // the status bar, and the picture keeps its size; a good size clears it.
  void badSizesAreShown_data() {
    QTest::addColumn<bool>("width");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("kept");  // the box's side of the picture meanwhile: its last good size
    QTest::newRow("above the largest") << true << "9000" << "The largest size is 8192 pixels" << 900;
    QTest::newRow("negative") << false << "-3" << "A size cannot be negative" << 10;
    QTest::newRow("width, no number") << true << "abc" << "The width is not a number" << 10;
    QTest::newRow("height, empty") << false << "" << "The height is not a number" << 10;
  }

  void badSizesAreShown() {
    QFETCH(bool, width);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QFETCH(int, kept);
    QLineEdit* box = width ? Form()->Edit2 : Form()->Edit1;
    QLineEdit* other = width ? Form()->Edit1 : Form()->Edit2;
    auto framedRed = [](QLineEdit* edit) {
      const QImage seen = edit->grab().toImage();
      return seen.pixel(0, seen.height() / 2) == qRgb(255, 0, 0) && seen.pixel(seen.width() - 1, 1) == qRgb(255, 0, 0);
    };
    QVERIFY(!framedRed(box));
    TypeInto(box, text);
    QVERIFY(framedRed(box));
    QVERIFY(!framedRed(other));
    // The other box keeps its own tooltip, which says what it takes.
    const SizeSide side = width ? SizeSide::kWidth : SizeSide::kHeight;
    const SizeSide otherSide = width ? SizeSide::kHeight : SizeSide::kWidth;
    QCOMPARE(box->toolTip(), problem);
    QCOMPARE(other->toolTip(), TForm1::SizeBoxToolTip(otherSide));
    QCOMPARE(window_->statusBar()->currentMessage(), problem);
    QCOMPARE(QSize(Pic().GetWidth(), Pic().GetHeight()), width ? QSize(kept, 10) : QSize(10, kept));
    // Hexadecimal is a size as ever.
    TypeInto(box, "$C");
    QVERIFY(!framedRed(box));
    QCOMPARE(box->toolTip(), TForm1::SizeBoxToolTip(side));
    QCOMPARE(window_->statusBar()->currentMessage(), QString());
    QCOMPARE(width ? Pic().GetWidth() : Pic().GetHeight(), 12);
  }

  // Edit > Statement Options: the names go into the written statements and
  // into the settings file's section of their own, and come back at the
  // next start.
  void statementOptions() {
    window_->ChooseStatementOptions = [](QWidget*, const StatementNames&) -> std::optional<StatementNames> {
      return StatementNames{"G3", "sprite"};
    };
    window_->StatementOptionsAction->trigger();
    QTest::mouseClick(Form()->Button2, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("DIMGROB_P(G3, 10, 10, {"));
    QTest::mouseClick(Form()->Button5, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("ICON sprite 89504E47"));
    saveAnswers_ = {SaveAnswer::kDiscard};
    QVERIFY(TryClose());
    NewWindow();
    QCOMPARE(Form()->Names, (StatementNames{"G3", "sprite"}));
    // Back to the defaults for the other tests, and a cancelled dialog
    // changes nothing.
    window_->ChooseStatementOptions = [](QWidget*, const StatementNames&) -> std::optional<StatementNames> {
      return StatementNames{};
    };
    window_->StatementOptionsAction->trigger();
    window_->ChooseStatementOptions = [](QWidget*, const StatementNames&) -> std::optional<StatementNames> {
      return std::nullopt;
    };
    window_->StatementOptionsAction->trigger();
    QCOMPARE(Form()->Names, StatementNames{});
    QTest::mouseClick(Form()->Button2, Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("DIMGROB_P(G?, 10, 10, {"));
  }

  void titleShowsTheDocumentAndItsChanges() {
    QCOMPARE(window_->windowTitle(), QString("Untitled[*] - Tessaline"));
    QVERIFY(!window_->isWindowModified());
    Paint(kRedSwatch, QPoint(1, 1));
    QVERIFY(window_->isWindowModified());
    Form()->History->UndoAction()->trigger();
    QVERIFY(!window_->isWindowModified());
  }

  void saveAndOpenRoundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << "picture.png";
    QTest::newRow("BMP") << "picture.bmp";
  }

  void saveAndOpenRoundTrip() {
    QFETCH(QString, name);
    MakePicture();
    const std::vector<ColorValue> painted = Pixels();
    savePath_ = File(name);
    QVERIFY(window_->SaveAs());
    QCOMPARE(window_->FilePath(), savePath_);
    QCOMPARE(window_->windowTitle(), name + "[*] - Tessaline");
    QVERIFY(!window_->isWindowModified());
    QVERIFY(window_->RecentFiles().contains(savePath_));
    // A PNG keeps the transparent pixel as alpha 0; a BMP as its colour.
    if (name.endsWith(".png")) {
      QFile file(savePath_);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      const InputImage back =
          DecodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())),
                      TransparentMarker);
      QCOMPARE(back.picture.GetPixel(2, 1), back.transparentColor);
    }

    QVERIFY(window_->NewDocument());
    QCOMPARE(Pic().GetWidth(), 10);
    QCOMPARE(window_->FilePath(), QString());
    QVERIFY(window_->OpenFile(savePath_));
    QCOMPARE(Form()->Edit2->text(), QString("3"));
    QCOMPARE(Form()->Edit1->text(), QString("2"));
    QCOMPARE(Pixels(), painted);
    QVERIFY(!window_->isWindowModified());
    QCOMPARE(Form()->History->Stack()->count(), 0);
  }

  void openStatementFile() {
    QFile file(File("sprite.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });\r\n");
    file.close();
    QVERIFY(window_->OpenFile(File("sprite.txt")));
    QCOMPARE(Pic().GetWidth(), 2);
    QCOMPARE(Pic().GetPixel(0, 1), kRed);
    QCOMPARE(window_->windowTitle(), QString("sprite.txt[*] - Tessaline"));
    QCOMPARE(window_->FilePath(), QString());  // saved as a picture: Save asks where
    // A text that holds no statement changes nothing.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("just words");
    file.close();
    QVERIFY(!window_->OpenFile(File("sprite.txt")));
    QCOMPARE(reports_, QStringList{"sprite.txt is not a picture or a statement: Tessaline opens BMP and PNG files "
                                   "and DIMGROB_P or ICON statements."});
    reports_.clear();
    QCOMPARE(Pic().GetWidth(), 2);
  }

  // What File > Open says of files it does not open, by the file's name.
  void openFileMessages_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("report");
    const QString notOpened = "data.bin is not a picture or a statement: Tessaline opens BMP and PNG files and "
                              "DIMGROB_P or ICON statements.";
    QTest::newRow("a binary file") << QByteArray("\x7F" "ELF\x02\x01\x00\x00#12, 34, {#FF", 21) << notOpened;
    QTest::newRow("words") << QByteArray("just words") << notOpened;
    QTest::newRow("a picture too large") << QByteArray("DIMGROB_P(G?, 9000, 20, {#0:64h });")
                                         << "data.bin: The picture would be 9000 x 20 pixels; the largest is 8192 x "
                                            "8192.";
    QTest::newRow("a broken statement") << QByteArray("DIMGROB_P(G?, 3, x, {#0:64h });")
                                        << "data.bin: The statement's width and height are not numbers.";
    QByteArray widePng;
    QBuffer buffer(&widePng);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(QImage(Picture::kMaxSide + 1, 1, QImage::Format_RGB32).save(&buffer, "PNG"));
    QTest::newRow("a PNG too large") << widePng
                                     << "data.bin: The picture is 8193 x 1 pixels; the largest is 8192 x 8192.";
    test::BmpFields tall;
    tall.height = Picture::kMaxSide + 1;
    tall.pixels.assign(std::size_t{4} * tall.height, 0);
    const std::vector<std::uint8_t> tallBmp = test::MakeBmp(tall);
    QTest::newRow("a BMP too large") << QByteArray(reinterpret_cast<const char*>(tallBmp.data()),
                                                   static_cast<qsizetype>(tallBmp.size()))
                                     << "data.bin: The picture is 1 x 8193 pixels; the largest is 8192 x 8192.";
  }

  void openFileMessages() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, report);
    QFile file(File("data.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    Paint(kRedSwatch, QPoint(1, 1));
    const std::vector<ColorValue> before = Pixels();
    saveAnswers_ = {SaveAnswer::kDiscard};
    QVERIFY(!window_->OpenFile(File("data.bin")));
    QCOMPARE(reports_, QStringList{report});
    reports_.clear();
    QCOMPARE(Pixels(), before);
  }

  // A palette opened or dropped goes to the swatches, when the user says
  // so; the picture stays as it is, unsaved changes and all.
  void openingAPaletteOffersItToTheSwatches() {
    QFile file(File("sunset.gpl"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("GIMP Palette\nName: sunset\n255 0 0\n0 250 0\n");
    file.close();
    Paint(kRedSwatch, QPoint(1, 1));
    const std::vector<ColorValue> picture = Pixels();
    const ColorValue second = Form()->Swatches[1]->Color();
    yes_ = false;
    QVERIFY(!window_->OpenFile(File("sunset.gpl")));
    QCOMPARE(questions_, QStringList{"sunset.gpl is a palette. Import its colours into the swatches?"});
    QCOMPARE(Form()->Swatches[1]->Color(), second);
    questions_.clear();
    yes_ = true;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(File("sunset.gpl"))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &enter);
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &drop);
    delete data;
    QCOMPARE(questions_, QStringList{"sunset.gpl is a palette. Import its colours into the swatches?"});
    QCOMPARE(Form()->Swatches[1]->Color(), ColorValue{0x00FA00});
    QCOMPARE(Pixels(), picture);
    QVERIFY(window_->isWindowModified());
    QCOMPARE(window_->windowTitle(), QString("Untitled[*] - Tessaline"));
  }

  // File > New and File > Open leave no statement of the last document in
  // the text area.
  void newAndOpenClearTheText() {
    MakePicture();
    savePath_ = File("cleared.png");
    QVERIFY(window_->SaveAs());
    QFile statement(File("cleared.txt"));
    QVERIFY(statement.open(QIODevice::WriteOnly));
    statement.write("DIMGROB_P(G?, 1, 1, {#7C00:64h });");
    statement.close();
    const std::vector<std::function<bool()>> opens = {
        [this] { return window_->NewDocument(); },
        [this] { return window_->OpenFile(File("cleared.png")); },
        [this] { return window_->OpenFile(File("cleared.txt")); },
    };
    for (const auto& open : opens) {
      QTest::mouseClick(Form()->Button2, Qt::LeftButton);  // the picture's statement
      QVERIFY(!Form()->Memo1->toPlainText().isEmpty());
      QVERIFY(open());
      QCOMPARE(Form()->Memo1->toPlainText(), QString());
    }
  }

  // Opening a pipe (File > Open, a drop, the command line) never waits for
  // a writer: it is refused by its type.
  void openPipe() {
#if defined(_WIN32)
    QSKIP("Windows has no named pipes in the file system");
#else
    const QString path = File("pipe.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(!window_->OpenFile(path));
    QCOMPARE(reports_, QStringList{"pipe.txt is not a regular file."});
    reports_.clear();
#endif
  }

  void exportStatements() {
    MakePicture();
    Form()->Memo1->setFocus();
    QTest::mouseClick(Form()->Button2, Qt::LeftButton);
    const QString clipboard = QGuiApplication::clipboard()->text();
    savePath_ = File("statement.txt");
    QVERIFY(window_->ExportStatement());
    QFile file(savePath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), clipboard);
  }

  void aFailedSaveKeepsTheOldFile() {
    savePath_ = File("kept.png");
    MakePicture();
    QVERIFY(window_->SaveAs());
    QFile file(savePath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // An empty picture cannot be saved: a report, and the file as it was.
    Form()->Edit2->setText("0");
    QVERIFY(!window_->Save());
    QCOMPARE(reports_.size(), 1);
    reports_.clear();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(window_->isWindowModified());
  }

  // Save over a file its permissions do not let the user write says so and
  // offers Save As, in place of a failure report: No keeps the work unsaved
  // and the file as it was, Yes saves under the name chosen then. Root may
  // write any file, so as root the save runs as nobody until the question
  // is asked.
  void aReadOnlyFileOffersSaveAs() {
#if defined(_WIN32)
    QSKIP("POSIX permissions and user ids");
#else
    const bool asRoot = ::geteuid() == 0;
    QCOMPARE(::chmod(QFile::encodeName(files_.path()).constData(), 0755), 0);  // nobody may look in
    savePath_ = File("locked.png");
    MakePicture();
    QVERIFY(window_->SaveAs());
    QCOMPARE(::chmod(QFile::encodeName(savePath_).constData(), 0444), 0);
    QFile file(savePath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    Paint(kRedSwatch, QPoint(0, 0));
    QVERIFY(window_->isWindowModified());

    bool idsChanged = true;
    const auto becomeRoot = [&] {
      if (asRoot) idsChanged = ::seteuid(0) == 0 && idsChanged;
    };
    struct PresenterBack {
      QuestionPresenter fixture;
      ~PresenterBack() { SetQuestionPresenter(fixture); }
    } presenter;
    presenter.fixture = SetQuestionPresenter([&](const QString& caption, const QString& question) {
      becomeRoot();
      return presenter.fixture(caption, question);
    });
    const auto save = [&] {
      if (asRoot) idsChanged = ::seteuid(65534) == 0 && idsChanged;
      const bool saved = window_->Save();
      becomeRoot();
      return saved;
    };
    const QString question = QStringLiteral("locked.png is read-only. Save it under another name?");

    yes_ = false;
    QVERIFY(!save());
    QVERIFY(idsChanged);
    QCOMPARE(questions_, QStringList{question});
    QVERIFY(reports_.isEmpty());
    QCOMPARE(window_->FilePath(), File("locked.png"));
    QVERIFY(window_->isWindowModified());
    QVERIFY(dialogStarts_.size() == 1);  // the first Save As only

    yes_ = true;
    questions_.clear();
    savePath_ = File("copy.png");
    QVERIFY(save());
    QCOMPARE(questions_, QStringList{question});
    QCOMPARE(window_->FilePath(), File("copy.png"));
    QVERIFY(!window_->isWindowModified());
    QVERIFY(QFile::exists(File("copy.png")));

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
#endif
  }

  // The view as the window closed comes back in the next window: the zoom,
  // the toggles, the tool and the window's place and size. Restoring it is
  // no change to the picture. A file with damaged values gives a first
  // run's window.
  void theViewComesBackInTheNextWindow() {
#if defined(_WIN32)
    QSKIP("Windows keeps the settings in the registry, not in an ini file");
#else
    const QSize firstRunSize = window_->size();
    QCOMPARE(Form()->Zoom(), 6);
    QVERIFY(window_->PenAction->isChecked());

    Form()->TrackBar1->setValue(11);
    window_->GridAction->setChecked(true);
    window_->CheckerboardAction->setChecked(true);
    window_->CalculatorColorsAction->setChecked(true);
    window_->RectangleAction->trigger();
    window_->setGeometry(QRect(QPoint(40, 50), firstRunSize + QSize(120, 90)));
    const QRect geometry = window_->geometry();
    saveAnswers_ = {SaveAnswer::kDiscard};
    QVERIFY(TryClose());
    QFile ini(SettingsPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    ini.close();
    QVERIFY2(text.contains("[View]\nzoom=11\ngrid=1\ncheckerboard=1\ncalculatorColors=1\ntool=rectangle\n"), text);
    QVERIFY2(text.contains("[Colors]\npanel0="), text);  // beside the colours

    NewWindow();
    QCOMPARE(Form()->Zoom(), 11);
    QCOMPARE(Form()->Image1->width(), Pic().GetWidth() * 11);
    QVERIFY(window_->GridAction->isChecked());
    QCOMPARE(Form()->Image1->Options(), (ViewOptions{true, true, true}));
    QVERIFY(window_->RectangleAction->isChecked());
    QCOMPARE(Form()->CurrentTool, Tool::kRectangle);
    QCOMPARE(window_->geometry(), geometry);
    QVERIFY(!window_->isWindowModified());
    QVERIFY(!Form()->History->UndoAction()->isEnabled());
    QVERIFY(TryClose());

    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[View]\nzoom=21\ngrid=yes\ntool=brush\ngeometry=#broken#\nstate=AAA\n");
    ini.close();
    NewWindow();
    QCOMPARE(Form()->Zoom(), 6);
    QVERIFY(!window_->GridAction->isChecked());
    QCOMPARE(Form()->Image1->Options(), ViewOptions{});
    QVERIFY(window_->PenAction->isChecked());
    QCOMPARE(Form()->CurrentTool, Tool::kPen);
    QCOMPARE(window_->size(), firstRunSize);
    QVERIFY(window_->findChild<QToolBar*>("ToolBar")->isVisible());
#endif
  }

  // Each dialog starts in the folder it last went to, else the document's,
  // else the pictures or home folder; Export proposes the document's name
  // with ".txt". The folders last into the next window.
  void dialogsStartInTheRememberedFolder() {
    const QString a = File("a");
    const QString b = File("b");
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString firstRun = !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();

    MakePicture();
    savePath_ = a + "/sprite.png";
    QVERIFY(window_->SaveAs());
    savePath_ = b + "/out.txt";
    QVERIFY(window_->ExportStatement());  // no export folder yet: the document's
    QVERIFY(window_->ExportStatement());  // the one it went to
    savePath_ = b + "/colours.gpl";
    window_->ExportPaletteAction->trigger();
    window_->ImportPaletteAction->trigger();
    savePath_ = a + "/sprite.png";
    window_->OpenAction->trigger();
    QVERIFY(window_->SaveAs());
    QCOMPARE(dialogStarts_, QStringList({firstRun, a + "/sprite.txt", b + "/sprite.txt", a, b, a, a + "/sprite.png"}));

    QVERIFY(TryClose());
    NewWindow();
    dialogStarts_.clear();
    savePath_.clear();  // every dialog cancelled
    window_->OpenAction->trigger();
    window_->SaveAsAction->trigger();
    window_->ExportAction->trigger();
    window_->ImportPaletteAction->trigger();
    QCOMPARE(dialogStarts_, QStringList({a, a, b + "/Untitled.txt", b}));

    // A remembered folder that is gone: the next in line.
    QVERIFY(QDir(b).removeRecursively());
    dialogStarts_.clear();
    window_->ExportAction->trigger();
    QCOMPARE(dialogStarts_, QStringList{firstRun + "/Untitled.txt"});
  }

  // The colours cannot be saved at close: the report names the file and the
  // reason, and the question follows.
  void aFailedColourSaveNamesTheFile() {
#if defined(_WIN32)
    QSKIP("Windows keeps the settings in the registry, not in an ini file");
#else
    QVERIFY(QDir().mkpath(SettingsPath()));  // a folder where the file goes
    yes_ = false;
    QVERIFY(!TryClose());
    QCOMPARE(reports_, QStringList{"Cannot save the swatch colours to " + SettingsPath() + ": Is a directory."});
    QCOMPARE(questions_, QStringList{"Close without saving the colours?"});
    reports_.clear();
    yes_ = true;
    QVERIFY(TryClose());
    reports_.clear();
    QVERIFY(QDir(SettingsPath()).removeRecursively());
#endif
  }

  // Closing with unsaved changes asks first: Cancel keeps the window, Discard
  // closes without saving, Save saves (asking where) and closes.
  void closeGuard() {
    Paint(kRedSwatch, QPoint(1, 1));
    saveAnswers_ = {SaveAnswer::kCancel};
    QVERIFY(!TryClose());
    QCOMPARE(questions_, QStringList{"Save the changes to Untitled?"});

    saveAnswers_ = {SaveAnswer::kSave};
    savePath_ = File("closing.png");
    QVERIFY(TryClose());
    QVERIFY(QFile::exists(savePath_));

    NewWindow();
    Paint(kRedSwatch, QPoint(1, 1));
    saveAnswers_ = {SaveAnswer::kSave};
    savePath_.clear();  // the save dialog cancelled: the window stays
    QVERIFY(!TryClose());
    saveAnswers_ = {SaveAnswer::kDiscard};
    QVERIFY(TryClose());
    // Nothing unsaved: no question.
    NewWindow();
    questions_.clear();
    QVERIFY(TryClose());
    QVERIFY(questions_.isEmpty());
  }

  void recoveryFileFollowsTheWork() {
    Autosave* autosave = window_->AutosaveFile();
    Paint(kRedSwatch, QPoint(1, 1));
    autosave->SaveSoon();
    autosave->WaitUntilIdle();
    QCoreApplication::processEvents();
    autosave->WaitUntilIdle();
    QVERIFY(QFile::exists(autosave->FilePath()));
    // Read and closed again: Windows would not remove a file open here.
    const QByteArray bytes = Contents(autosave->FilePath());
    const RecoveryState state =
        DecodeRecovery(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
    QCOMPARE(state.pixels, Pixels());
    QCOMPARE(state.widthText, std::string("10"));
    // Our own file is no orphan while we run.
    QVERIFY(Autosave::Orphans().isEmpty());
    // A clean close removes it.
    saveAnswers_ = {SaveAnswer::kDiscard};
    QVERIFY(TryClose());
    QVERIFY(!QFile::exists(autosave->FilePath()));
  }

  void recoveryIsOffered() {
    // A file an editor that is gone left behind.
    const RecoveryState left{"3", "2", "lost.png", "", 3, 2, kWhite, {kRed, kWhite, kRed, kWhite, kRed, kWhite}};
    const QString orphan = WriteOrphan("recovery-999999.tsr", EncodeRecovery(left));
    QCOMPARE(Autosave::Orphans(), QStringList{orphan});

    yes_ = true;
    QVERIFY(window_->OfferRecovery());
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(Pixels(), left.pixels);
    QCOMPARE(Form()->Edit2->text(), QString("3"));
    QCOMPARE(Form()->Image1->size(), QSize(18, 12));
    QCOMPARE(window_->windowTitle(), QString("lost.png[*] - Tessaline"));
    QVERIFY(window_->isWindowModified());
    QVERIFY(!QFile::exists(orphan));
    QVERIFY(Autosave::Orphans().isEmpty());
  }

  // A recovery file belongs to the run that wrote it, not to a process
  // number: one named after this very process, with a lock file naming it
  // as an editor that knew only process numbers wrote it (after a reboot,
  // or in a container, a dead editor's number is a live one), is left
  // alone by a new window and offered; a file whose lock a running editor
  // holds is neither offered nor touched.
  void recoveryFilesBelongToARunNotAProcess() {
    const RecoveryState left{"3", "2", "lost.png", "", 3, 2, kWhite, {kRed, kWhite, kRed, kWhite, kRed, kWhite}};
    const std::vector<std::uint8_t> bytes = EncodeRecovery(left);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString dead = WriteOrphan("recovery-" + pid + ".tsr", bytes);
    {
      QFile lock(dead + ".lock");
      QVERIFY(lock.open(QIODevice::WriteOnly));
      lock.write((pid + "\nui_editor_window_tests\n" + QSysInfo::machineHostName() + "\n").toUtf8());
    }
    const QString live = WriteOrphan("recovery-0123456789abcdef.tsr", bytes, 10);
    std::optional<FileLock> running = FileLock::TryTake((live + ".lock").toStdString());
    QVERIFY(running.has_value());

    // A new window, which writes its own recovery file beside them.
    NewWindow();
    Autosave* autosave = window_->AutosaveFile();
    const QString own = QFileInfo(autosave->FilePath()).fileName();
    QVERIFY2(QRegularExpression("^recovery-[0-9a-f]{16}\\.tsr$").match(own).hasMatch(), qPrintable(own));
    Paint(kRedSwatch, QPoint(1, 1));
    autosave->SaveSoon();
    autosave->WaitUntilIdle();
    QCoreApplication::processEvents();
    autosave->WaitUntilIdle();
    QVERIFY(QFile::exists(autosave->FilePath()));
    QCOMPARE(Contents(dead), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));

    QCOMPARE(Autosave::Orphans(), QStringList{dead});
    saveAnswers_ = {SaveAnswer::kDiscard};
    QVERIFY(TryClose());
    NewWindow();
    questions_.clear();
    QVERIFY(window_->OfferRecovery());
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(Pixels(), left.pixels);
    QVERIFY(!QFile::exists(dead) && !QFile::exists(dead + ".lock"));
    QVERIFY(QFile::exists(live) && QFile::exists(live + ".lock"));
  }

  // Newest first: a damaged file is set aside under a new name, never
  // deleted, and the next one is offered; one the user never got to answer
  // for stays for the next start.
  void damagedRecoveryIsSetAside() {
    const RecoveryState good{"3", "2", "good.png", "", 3, 2, kWhite, {kRed, kWhite, kRed, kWhite, kRed, kWhite}};
    // Texts that would make 8192 x 8192 pixels of a 1 x 1 picture, and a
    // file cut short.
    const RecoveryState mismatched{"8192", "8192", "big.png", "", 1, 1, kWhite, {kRed}};
    std::vector<std::uint8_t> cut = EncodeRecovery(good);
    cut.resize(cut.size() - 5);
    const QString damaged[] = {WriteOrphan("recovery-aaaaaaaaaaaaaaaa.tsr", EncodeRecovery(mismatched), 0),
                               WriteOrphan("recovery-bbbbbbbbbbbbbbbb.tsr", cut, 10)};
    const QString offered = WriteOrphan("recovery-cccccccccccccccc.tsr", EncodeRecovery(good), 20);
    const QString older = WriteOrphan("recovery-dddddddddddddddd.tsr", EncodeRecovery(good), 30);
    const QByteArray mismatchedBytes = Contents(damaged[0]);

    QVERIFY(window_->OfferRecovery());
    QCOMPARE(reports_.size(), 2);
    for (int i = 0; i < 2; ++i) {
      QVERIFY2(reports_[i].startsWith("The recovery file " + QDir::toNativeSeparators(damaged[i]) + " is damaged"),
               qPrintable(reports_[i]));
      QVERIFY(reports_[i].endsWith("It was set aside as " + QDir::toNativeSeparators(damaged[i]) + ".damaged."));
      QVERIFY(!QFile::exists(damaged[i]));
      QVERIFY(QFile::exists(damaged[i] + ".damaged"));
    }
    QCOMPARE(Contents(damaged[0] + ".damaged"), mismatchedBytes);
    reports_.clear();
    QCOMPARE(questions_.size(), 1);
    QVERIFY(questions_[0].contains("good.png"));
    QCOMPARE(Pic().GetWidth(), 3);
    QCOMPARE(Pixels(), good.pixels);
    QVERIFY(!QFile::exists(offered));
    QCOMPARE(Autosave::Orphans(), QStringList{older});
  }

  // A file that could not be loaded for a reason that passes (here memory)
  // stays, and is offered again when the reason has gone.
  void recoveryKeptWhenMemoryRunsOut() {
    if (!test::kAddressSpaceLimitsWork) QSKIP("the address sanitizer takes over allocation failures");
    // 64 MB of pixels: more than the allocator's heaps of other threads can
    // hold, so that the reading needs memory the limit refuses.
    constexpr int kSide = 4096;
    QString orphan;
    {
      // Made and let go before the limit, so that its memory is not there
      // to be used again under it.
      RecoveryState big{std::to_string(kSide), std::to_string(kSide), "big.png", "", kSide, kSide, kWhite, {}};
      big.pixels.assign(std::size_t{kSide} * kSide, kWhite);
      big.pixels[5] = kRed;
      orphan = WriteOrphan("recovery-eeeeeeeeeeeeeeee.tsr", EncodeRecovery(big));
    }
    const std::vector<ColorValue> before = Pixels();
    bool limited = false;
    bool restored = true;
    {
      // Far less room than the file's 64 MB.
      const test::AddressSpaceLimit limit(std::size_t{4} << 20);
      limited = limit.Active();
      restored = window_->OfferRecovery();
    }
    QVERIFY(limited);
    QVERIFY(!restored);
    QCOMPARE(reports_, QStringList{"The recovered picture could not be loaded: not enough memory. It is kept and "
                                   "will be offered again."});
    reports_.clear();
    QVERIFY(questions_.isEmpty());
    QCOMPARE(Pixels(), before);
    QVERIFY(QFile::exists(orphan));

    QVERIFY(window_->OfferRecovery());
    QCOMPARE(questions_.size(), 1);
    QCOMPARE(Pic().GetWidth(), kSide);
    QCOMPARE(Pic().GetPixel(5, 0), kRed);
    QVERIFY(!QFile::exists(orphan));
  }

  // A recovery file that cannot be written is said once, and the status bar
  // warns until a write succeeds; a new run of failures is said again.
  void autosaveFailureIsSaid() {
    // The state folder below a regular file: it cannot be made.
    const QString blocker = File("not-a-folder");
    {
      QFile file(blocker);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QByteArray oldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", (blocker + "/state").toLocal8Bit());
    NewWindow();
    qputenv("XDG_STATE_HOME", oldState);
    Autosave* autosave = window_->AutosaveFile();
    auto* warning = window_->statusBar()->findChild<QLabel*>("AutosaveWarning");
    QVERIFY(warning != nullptr);
    QVERIFY(warning->isHidden());
    // The first save makes the buffer, then writes: each step ends on the
    // window's thread.
    const auto saveNow = [&] {
      Paint(kRedSwatch, QPoint(1, 1));
      autosave->SaveSoon();
      for (int i = 0; i < 2; ++i) {
        autosave->WaitUntilIdle();
        QCoreApplication::processEvents();
      }
    };
    // The system's reason: Windows finds no folder on the way.
#if defined(_WIN32)
    const QString kNotAFolder = QStringLiteral("No such file or directory");
#else
    const QString kNotAFolder = QStringLiteral("Not a directory");
#endif
    const QString expected = "Unsaved changes are not protected: " +
                             QDir::toNativeSeparators(blocker + "/state/tessaline") + ": " + kNotAFolder;
    saveNow();
    QCOMPARE(reports_, QStringList{expected + "."});
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->text(), expected);
    saveNow();
    QCOMPARE(reports_.size(), 1);  // said once
    QVERIFY(warning->isVisible());
    reports_.clear();

    // The folder can be made again: the next write clears the warning.
    QVERIFY(QFile::remove(blocker));
    saveNow();
    QVERIFY(reports_.isEmpty());
    QVERIFY(warning->isHidden());
    QVERIFY(QFile::exists(autosave->FilePath()));

    // Failing again is a new run of failures, said again.
#if defined(_WIN32)
    QSKIP("Windows keeps the folder of the recovery file this editor holds open");
#endif
    QVERIFY(QDir(blocker).removeRecursively());
    QVERIFY(QFile(blocker).open(QIODevice::WriteOnly));
    saveNow();
    QCOMPARE(reports_, QStringList{expected + "."});
    reports_.clear();
    QVERIFY(warning->isVisible());
  }

  // The recovery file as the autosave writes it now, decoded.
  RecoveryState RecoveryNow() {
    Autosave* autosave = window_->AutosaveFile();
    autosave->SaveSoon();
    for (int i = 0; i < 2; ++i) {
      autosave->WaitUntilIdle();
      QCoreApplication::processEvents();
    }
    const QByteArray bytes = Contents(autosave->FilePath());
    return DecodeRecovery(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
  }

  // Every state closing would ask about has a recovery file: undo back to
  // the saved state removes it, and redo writes it again, as any change.
  void recoveryFollowsUndoAndRedo() {
    Autosave* autosave = window_->AutosaveFile();
    autosave->delay = std::chrono::milliseconds(1);
    Paint(kRedSwatch, QPoint(1, 1));
    const std::vector<ColorValue> painted = Pixels();
    QTRY_VERIFY(QFile::exists(autosave->FilePath()));
    Form()->History->UndoAction()->trigger();
    QVERIFY(!window_->isWindowModified());
    QTRY_VERIFY(!QFile::exists(autosave->FilePath()));
    Form()->History->RedoAction()->trigger();
    QVERIFY(window_->isWindowModified());
    QTRY_VERIFY(QFile::exists(autosave->FilePath()));
    autosave->WaitUntilIdle();
    QCOMPARE(RecoveryNow().pixels, painted);
  }

  // The recovery file keeps the picture with the size it really has: a size
  // box holding no size the picture took (refused, or left by a change that
  // failed) is stored as the picture's side, so the file reads back whole.
  void recoveryKeepsThePicturesRealSize() {
    Paint(kRedSwatch, QPoint(1, 1));
    const std::vector<ColorValue> painted = Pixels();
    Form()->Edit1->setText("99999999");  // refused: red frame
    TypeInto(Form()->Edit2, "32");        // a good width the bad height stops
    QTest::keyClick(Form()->Edit2, Qt::Key_Return);
    QCOMPARE(Pic().GetWidth(), 10);
    QCOMPARE(Pic().GetHeight(), 10);
    const RecoveryState state = RecoveryNow();
    QCOMPARE(state.widthText, std::string("10"));
    QCOMPARE(state.heightText, std::string("10"));
    QCOMPARE(state.width, 10);
    QCOMPARE(state.pixels, painted);
    // A text that gives the size as typed stays as typed.
    TypeInto(Form()->Edit1, "$C");
    QTest::keyClick(Form()->Edit1, Qt::Key_Return);
    TypeInto(Form()->Edit2, "0xc");
    QTest::keyClick(Form()->Edit2, Qt::Key_Return);
    QCOMPARE(Pic().GetWidth(), 12);
    const RecoveryState typed = RecoveryNow();
    QCOMPARE(typed.widthText, std::string("0xc"));
    QCOMPARE(typed.heightText, std::string("$C"));
  }

  // Between the keys of a size box's typing run the picture has a size of
  // the moment: "1" on the way to "12" keeps one column. The recovery file
  // keeps the run's start, what undoing the run gives back, and the run
  // itself goes on untouched.
  void recoveryKeepsATypingRunsStart() {
    for (int x : {0, 3, 6, 9}) Paint(kRedSwatch, QPoint(x * 6 + 1, x * 6 + 1));
    const std::vector<ColorValue> painted = Pixels();
    TypeInto(Form()->Edit2, "1");
    QCOMPARE(Pic().GetWidth(), 1);
    const RecoveryState during = RecoveryNow();
    QCOMPARE(during.width, 10);
    QCOMPARE(during.widthText, std::string("10"));
    QCOMPARE(during.pixels, painted);
    QCOMPARE(Pic().GetWidth(), 1);
    QTest::keyClicks(Form()->Edit2, "2");
    QCOMPARE(Pic().GetWidth(), 12);
    QCOMPARE(Pic().GetPixel(9, 9), kRed);
    QTest::keyClick(Form()->Edit2, Qt::Key_Return);
    const RecoveryState after = RecoveryNow();
    QCOMPARE(after.width, 12);
    QCOMPARE(after.widthText, std::string("12"));
    QCOMPARE(after.pixels, Pixels());
    // The run is one undo step still.
    Form()->History->UndoAction()->trigger();
    QCOMPARE(Pixels(), painted);
  }

  // A restored document's file is taken only when it names a picture file
  // there is; otherwise the title keeps the stored name and Save asks
  // where.
  void restoredDocumentPathIsCheckedFirst() {
    MakePicture();
    savePath_ = File("real.png");
    QVERIFY(window_->SaveAs());
    {
      QFile text(File("notes.png"));
      QVERIFY(text.open(QIODevice::WriteOnly));
      text.write("not a picture");
    }
    struct Case {
      QString stored;
      QString path;   // what the document's file is then
      QString title;  // before "[*] - Tessaline"
    };
    const Case cases[] = {
        {File("real.png"), File("real.png"), "real.png"},
        {File("missing.png"), "", "shown.png"},
        {File("notes.png"), "", "shown.png"},
        {File(""), "", "shown.png"},
        {"real.png", "", "shown.png"},
    };
    int n = 0;
    for (const Case& c : cases) {
      const RecoveryState left{"3", "2", "shown.png", c.stored.toStdString(), 3, 2, kWhite,
                               {kRed, kWhite, kRed, kWhite, kRed, kWhite}};
      WriteOrphan(QString("recovery-%1.tsr").arg(n++, 16, 16, QChar('0')), EncodeRecovery(left));
      saveAnswers_ = {SaveAnswer::kDiscard};
      QVERIFY(window_->OfferRecovery());
      QCOMPARE(window_->FilePath(), c.path);
      QCOMPARE(window_->windowTitle(), c.title + "[*] - Tessaline");
      dialogStarts_.clear();
      savePath_.clear();  // the dialog is cancelled
      if (c.path.isEmpty()) {
        QVERIFY(!window_->Save());
        QCOMPARE(dialogStarts_.size(), 1);
      }
    }
    QCOMPARE(Contents(File("notes.png")), QByteArray("not a picture"));
  }

  // The settings go to the store a little after they change, not only at
  // close: a kill loses none of them. A failure is said in the status bar
  // once for a run of failures.
  void settingsAreKeptWhileRunning() {
#if defined(_WIN32)
    QSKIP("Windows keeps the settings in the registry, not in an ini file");
#else
    const auto stored = [this] {
      QFile file(SettingsPath());
      return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    Form()->Swatches[3]->SetColor(0x123456);
    window_->GridAction->setChecked(true);
    window_->SetTileLayout(TileLayout{8, 8, 0, 0, 1});
    QTRY_VERIFY(stored().contains(QString("panel3=%1").arg(0x123456)));
    QVERIFY(stored().contains("grid=1"));
    QVERIFY(stored().contains("tileGap=1"));
    QVERIFY(window_->isVisible());

    // The file made a folder: said once, then no more until a save succeeds.
    QVERIFY(QFile::remove(SettingsPath()));
    QVERIFY(QDir().mkpath(SettingsPath()));
    QStringList said;
    QObject listening;
    connect(window_->statusBar(), &QStatusBar::messageChanged, &listening, [&](const QString& m) {
      if (!m.isEmpty()) said << m;
    });
    Form()->Swatches[4]->SetColor(0x654321);
    QTRY_COMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith("The settings could not be saved: " + SettingsPath()), qPrintable(said[0]));
    Form()->Swatches[5]->SetColor(0x111111);
    QTest::qWait(1500);
    QCOMPARE(said.size(), 1);
    QVERIFY(QDir(SettingsPath()).removeRecursively());
    Form()->Swatches[6]->SetColor(0x222222);
    QTRY_VERIFY(stored().contains(QString("panel4=%1").arg(0x654321)));
    QVERIFY(stored().contains(QString("panel6=%1").arg(0x222222)));
#endif
  }

  // A dropped file is copied, never moved: whatever the source proposes,
  // the window takes Qt::CopyAction, so the file manager keeps the file.
  void dropsAreCopies() {
    MakePicture();
    savePath_ = File("kept.png");
    QVERIFY(window_->SaveAs());
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(savePath_)});
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(300, 300), both, data, Qt::LeftButton, Qt::ShiftModifier);
    enter.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(QPoint(310, 300), both, data, Qt::LeftButton, Qt::ShiftModifier);
    move.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(window_.get(), &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(310, 300), both, data, Qt::LeftButton, Qt::ShiftModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(window_.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    delete data;
    QCOMPARE(window_->FilePath(), savePath_);
  }

  void dropOpensTheFile() {
    MakePicture();
    savePath_ = File("dropped.png");
    QVERIFY(window_->SaveAs());
    QVERIFY(window_->NewDocument());
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(savePath_)});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window_.get(), &drop);
    QCOMPARE(Pic().GetWidth(), 3);
    QCOMPARE(window_->FilePath(), savePath_);
    // Dropped on the text area, a file is opened too, not written into the
    // text as its name.
    QVERIFY(window_->NewDocument());
    QDragEnterEvent onMemo(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form()->Memo1, &onMemo);
    QDropEvent dropOnMemo(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form()->Memo1, &dropOnMemo);
    QVERIFY(Form()->Memo1->toPlainText().isEmpty());
    QCOMPARE(Pic().GetWidth(), 3);
    delete data;
  }
};

int main(int argc, char** argv) {
  tessaline::Application app(argc, argv);
  EditorWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "editor_window_test.moc"
