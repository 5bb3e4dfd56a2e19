// The picture's undo history on the real window: each action through real
// events, then Edit > Undo and Redo (the history's actions), and the
// window's state compared whole: boxes, stored size, view, pixels.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <vector>

#include "ui/dialogs/failure_report.h"
#include "ui/document/edit_history.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"
#include "tests/support/address_space_limit.h"

using namespace tessaline;

namespace {

constexpr int kRedSwatch = 6;  // 0x0000FF
constexpr int kLimeSwatch = 7;  // 0x00FF00

struct WindowState {
  QString width, height;
  int picWidth, picHeight;
  QSize view;
  std::int32_t pictureWidth, pictureHeight;
  std::vector<ColorValue> pixels;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

}  // namespace

class EditHistoryTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;
  QStringList reports_;

  Picture& Pic() { return form_->GetPicture(); }
  WindowState Take() {
    return {form_->Edit2->text(), form_->Edit1->text(), form_->PicWidth, form_->PicHeight, form_->Image1->size(),
            Pic().GetWidth(), Pic().GetHeight(), {Pic().Pixels().begin(), Pic().Pixels().end()}};
  }
  void Undo() { form_->History->UndoAction()->trigger(); }
  void Redo() { form_->History->RedoAction()->trigger(); }
  void TypeInto(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
  }
  void PickPen(int swatch) { QTest::mouseClick(form_->Swatches[swatch], Qt::LeftButton, {}, QPoint(12, 12)); }
  // A press, moves through `points` with the button held, and a release.
  void Stroke(const std::vector<QPoint>& points) {
    QTest::mousePress(form_->Image1, Qt::LeftButton, {}, points.front());
    for (const QPoint& p : points) {
      QMouseEvent move(QEvent::MouseMove, p, form_->Image1->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QCoreApplication::sendEvent(form_->Image1, &move);
    }
    QTest::mouseRelease(form_->Image1, Qt::LeftButton, {}, points.back());
  }

  // Many colours, as a photograph has, written outside any step: a fill's
  // record then holds every pixel it covered (a picture of one colour costs
  // its record a colour a row).
  void Scatter() {
    std::vector<ColorValue> pixels(static_cast<std::size_t>(Pic().GetWidth()) * Pic().GetHeight());
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<ColorValue>((i * 2654435761u) >> 8) & 0xFFFFFF;
    Pic().Replace(Pic().GetWidth(), Pic().GetHeight(), std::move(pixels));
  }

  // Runs `action`, then checks one undo gives the state before it and one
  // redo the state after it, twice over.
  void CheckOneStep(const std::function<void()>& action, const QString& undoText) {
    const WindowState before = Take();
    const int steps = form_->History->Stack()->count();
    action();
    const WindowState after = Take();
    QVERIFY(!(after == before));
    QCOMPARE(form_->History->Stack()->count(), steps + 1);
    QCOMPARE(form_->History->UndoAction()->text(), undoText);
    for (int round = 0; round < 2; ++round) {
      Undo();
      QVERIFY2(Take() == before, qPrintable(QStringLiteral("undo, round %1").arg(round)));
      QVERIFY(!form_->Importing());
      Redo();
      QVERIFY2(Take() == after, qPrintable(QStringLiteral("redo, round %1").arg(round)));
    }
  }

 private slots:
  void initTestCase() {
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
  }

  void init() {
    reports_.clear();
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() {
    form_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  // A Fill of a large picture of many colours with almost no memory left:
  // the undo record cannot be made. The program goes on, the picture keeps
  // what was filled, the history that no longer fits the picture goes, and
  // the user is told; the document counts as changed.
  void aRecordThatCannotBeMadeCostsTheHistoryOnly() {
    if (!test::kAddressSpaceLimitsWork) QSKIP("the address sanitizer takes over allocation failures");
    form_->Edit2->setText("4096");
    form_->Edit1->setText("4096");
    Scatter();
    PickPen(kRedSwatch);
    QCOMPARE(form_->History->Stack()->count(), 2);
    form_->History->Stack()->setClean();
    bool limited = false;
    {
      // Room for the fill's record of the old pixels (64 MB and its
      // bookkeeping, 96 MB while its buffer grows) but not for the step
      // made from it (64 MB more): 128 MB leaves room either way.
      const test::AddressSpaceLimit limit(std::size_t{128} << 20);
      limited = limit.Active();
      QTest::mouseClick(form_->Button3, Qt::LeftButton);  // Fill
    }
    QVERIFY(limited);
    QVERIFY2(reports_.contains("There was not enough memory to keep this change for undo. The change stays, and "
                               "the steps before it can no longer be undone."),
             qPrintable(reports_.join(" | ")));
    reports_.clear();
    QCOMPARE(form_->History->Stack()->count(), 0);
    QVERIFY(!form_->History->Stack()->isClean());
    QVERIFY(!form_->History->UndoAction()->isEnabled());
    QCOMPARE(Pic().GetPixel(4095, 4095), ColorValue{0x0000FF});  // the fill was done
    // The history works again from here.
    PickPen(kLimeSwatch);
    CheckOneStep([&] { QTest::mouseClick(form_->Button3, Qt::LeftButton); }, "&Undo Fill");
  }

  void nothingToUndoAtStart() {
    QVERIFY(!form_->History->UndoAction()->isEnabled());
    QVERIFY(!form_->History->RedoAction()->isEnabled());
    QCOMPARE(form_->History->UndoAction()->text(), QString("&Undo"));
    // Moving the zoom changes no pixel: no step.
    form_->TrackBar1->setValue(9);
    QCOMPARE(form_->History->Stack()->count(), 0);
  }

  void strokeIsOneStep() {
    PickPen(kRedSwatch);
    CheckOneStep([this] { Stroke({{3, 3}, {9, 3}, {15, 3}, {15, 9}}); }, "&Undo Paint");
    QCOMPARE(Pic().GetPixel(2, 0), ColorValue{0x0000FF});
  }

  void fillIsOneStep() {
    PickPen(kLimeSwatch);
    CheckOneStep([this] { QTest::mouseClick(form_->Button3, Qt::LeftButton); }, "&Undo Fill");
    // The brush goes back too: growing after undoing the fill adds white.
    Undo();
    form_->Edit2->setText("12");
    QCOMPARE(Pic().GetPixel(11, 0), kWhite);
  }

  void sizeTypedInOneBoxIsOneStep() {
    // "20" typed over "16": the picture passes through 2 columns, and one
    // undo brings the 16-wide picture back whole.
    form_->Edit2->setText("16");
    PickPen(kRedSwatch);
    Stroke({{14 * 6 + 1, 1}, {15 * 6 + 1, 1}});
    CheckOneStep([this] { TypeInto(form_->Edit2, "20"); }, "&Undo Change Width");
    Undo();
    QCOMPARE(form_->Edit2->text(), QString("16"));
    QCOMPARE(Pic().GetPixel(15, 0), ColorValue{0x0000FF});
  }

  // "1024" typed over "16" passes through 1, 10 and 102 columns; each size
  // is made from the 16 columns the typing began with, so none is lost.
  void typingASizeLosesNoPixels() {
    form_->Edit2->setText("16");
    PickPen(kRedSwatch);
    Stroke({{3 * 6 + 1, 1}, {15 * 6 + 1, 1}, {15 * 6 + 1, 9 * 6 + 1}});
    const std::vector<ColorValue> painted(Pic().Pixels().begin(), Pic().Pixels().end());
    CheckOneStep(
        [this] {
          TypeInto(form_->Edit2, "1");
          QCOMPARE(Pic().GetWidth(), 1);
          QTest::keyClicks(form_->Edit2, "024");
        },
        "&Undo Change Width");
    QCOMPARE(Pic().GetWidth(), 1024);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 16; ++x) QCOMPARE(Pic().GetPixel(x, y), painted[static_cast<std::size_t>(y * 16 + x)]);
      QCOMPARE(Pic().GetPixel(16, y), kWhite);
    }
    // A text the picture cannot take keeps the last good size; the run goes
    // on from its start afterwards.
    TypeInto(form_->Edit2, "5");
    QTest::keyClick(form_->Edit2, Qt::Key_X);
    QCOMPARE(Pic().GetWidth(), 5);
    QTest::keyClick(form_->Edit2, Qt::Key_Backspace);
    QTest::keyClicks(form_->Edit2, "0");
    QCOMPARE(Pic().GetWidth(), 50);
    QCOMPARE(Pic().GetPixel(15, 0), ColorValue{0x0000FF});
    Undo();
    QCOMPARE(Pic().GetWidth(), 1024);
  }

  // Enter, or the focus leaving the box, ends a typing run: the next run
  // starts from the picture the last one made, as a step of its own.
  void enterOrFocusOutEndsTheRun_data() {
    QTest::addColumn<bool>("enter");
    QTest::newRow("Enter") << true;
    QTest::newRow("focus out") << false;
  }

  void enterOrFocusOutEndsTheRun() {
    QFETCH(bool, enter);
    PickPen(kRedSwatch);
    Stroke({{5 * 6 + 1, 1}});
    const WindowState start = Take();
    TypeInto(form_->Edit2, "3");
    if (enter) {
      QTest::keyClick(form_->Edit2, Qt::Key_Return);
    } else {
      form_->Edit1->setFocus();
      QVERIFY(!form_->Edit2->hasFocus());
    }
    const WindowState three = Take();
    form_->Edit2->setFocus();
    QTest::keyClick(form_->Edit2, Qt::Key_End);
    QTest::keyClicks(form_->Edit2, "0");
    QCOMPARE(Pic().GetWidth(), 30);
    QCOMPARE(Pic().GetPixel(5, 0), kWhite);  // cropped by the run that ended
    QCOMPARE(form_->History->Stack()->count(), 3);
    Undo();
    QVERIFY(Take() == three);
    Undo();
    QVERIFY(Take() == start);
  }

  void boxesAreSeparateSteps() {
    TypeInto(form_->Edit2, "12");
    TypeInto(form_->Edit1, "7");
    QCOMPARE(form_->History->Stack()->count(), 2);
    Undo();
    QCOMPARE(form_->Edit1->text(), QString("10"));
    QCOMPARE(form_->Edit2->text(), QString("12"));
    // A stroke between two edits of one box keeps them apart.
    PickPen(kRedSwatch);
    Stroke({{1, 1}});
    TypeInto(form_->Edit2, "9");
    TypeInto(form_->Edit2, "8");
    QCOMPARE(form_->History->Stack()->count(), 3);  // width, paint, width "9" then "8" merged
  }

  void importsAreOneStepEach() {
    CheckOneStep(
        [this] {
          form_->Memo1->setPlainText("DIMGROB_P(G?, 2, 3, {#80017C007FFF0000:64h ,#1F03E0:64h });");
          QTest::mouseClick(form_->Button1, Qt::LeftButton);
        },
        "&Undo Read Statement");
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    form_->ClipboardImage = [image] { return image; };
    CheckOneStep([this] { QTest::mouseClick(form_->Button7, Qt::LeftButton); }, "&Undo Paste Picture");
    QTemporaryDir folder;
    const QString path = folder.filePath("seven.png");
    QImage file(7, 3, QImage::Format_RGB32);
    file.fill(qRgb(9, 8, 7));
    QVERIFY(file.save(path));
    form_->OpenPictureDialog1 = [path](QWidget*) -> std::optional<QString> { return path; };
    CheckOneStep([this] { QTest::mouseClick(form_->Button11, Qt::LeftButton); }, "&Undo Import Picture");
  }

  void aFailedImportIsNoStep() {
    form_->Memo1->setPlainText("no statement here");
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    QCOMPARE(reports_.size(), 1);
    reports_.clear();
    QCOMPARE(form_->History->Stack()->count(), 0);
  }

  void newStepDropsTheRedoneOnes() {
    PickPen(kRedSwatch);
    Stroke({{1, 1}});
    Undo();
    QVERIFY(form_->History->RedoAction()->isEnabled());
    Stroke({{13, 1}});
    QVERIFY(!form_->History->RedoAction()->isEnabled());
    QCOMPARE(form_->History->Stack()->count(), 1);
  }

  // Past 256 MB of recorded pixels the oldest steps can no longer be
  // undone; a step larger than that is not undoable at all.
  void historyIsBounded() {
    form_->Edit2->setText("4096");
    form_->Edit1->setText("4096");
    for (int i = 0; i < 5; ++i) {
      Scatter();
      PickPen(i % 2 ? kRedSwatch : kLimeSwatch);
      QTest::mouseClick(form_->Button3, Qt::LeftButton);  // 64 MB each
    }
    QVERIFY(form_->History->Bytes() <= EditHistory::kByteBudget);
    // The last fill can be undone; the oldest steps no longer.
    QVERIFY(form_->History->UndoAction()->isEnabled());
    int undone = 0;
    while (form_->History->UndoAction()->isEnabled()) {
      Undo();
      ++undone;
    }
    QVERIFY(undone >= 1 && undone < form_->History->Stack()->count());
    QVERIFY(form_->History->Stack()->index() > 0);
    QVERIFY(form_->History->UndoAction()->text().startsWith("Can't &Undo"));
    QVERIFY(form_->History->UndoAction()->text().endsWith("(dropped from the history)"));
    while (form_->History->RedoAction()->isEnabled()) Redo();

    form_->Edit2->setText("8192");
    form_->Edit1->setText("8192");
    Scatter();
    const int before = form_->History->Stack()->count();
    PickPen(kLimeSwatch);
    QTest::mouseClick(form_->Button3, Qt::LeftButton);  // 256 MB and its runs
    QCOMPARE(form_->History->Stack()->count(), before + 1);
    QVERIFY(!form_->History->UndoAction()->isEnabled());
    QCOMPARE(form_->History->UndoAction()->text(), QString("Can't &Undo Fill (too large to undo)"));
    QVERIFY(form_->History->Bytes() <= EditHistory::kByteBudget);
  }
};

int main(int argc, char** argv) {
  tessaline::Application app(argc, argv);
  EditHistoryTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "edit_history_test.moc"
