// The swatches' colour dialog: colours typed in both forms, the problems of
// anything else, snapping to the calculator's colours, the two previews,
// and the snapping kept with the editor's settings.

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "core/calc_color_view.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/color_picker.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"

using namespace tessaline;

class ColorDialogTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;

  static void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
  }

  static bool OkEnabled(const CalcColorDialog& dialog) {
    return dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled();
  }

  // The colour a chip shows, read from what it draws.
  static ColorValue Shown(QLabel* chip) {
    const QImage image = chip->grab().toImage();
    const QRgb rgb = image.pixel(image.width() / 2, image.height() / 2);
    return RgbToColor(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                      static_cast<std::uint8_t>(qBlue(rgb)));
  }

  // Runs `answer` on the dialog once it is open and waiting.
  static void WhenOpen(std::function<void(CalcColorDialog&)> answer) {
    QTimer::singleShot(0, [answer] {
      auto* dialog = qobject_cast<CalcColorDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      answer(*dialog);
    });
  }

 private slots:
  void initTestCase() {
    QVERIFY(state_.isValid() && config_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetSaveQuestionPresenter([](const QString&, const QString&) { return SaveAnswer::kDiscard; });
  }

  // #RRGGBB is the colour itself; #XXXX the colour the calculator shows for
  // that pixel. Anything else says why and leaves OK unusable.
  void typedColoursInBothForms() {
    CalcColorDialog dialog(kBlack, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.Picker()->isVisible());
    QCOMPARE(dialog.CodeBox()->text(), QString("#000000"));

    Type(dialog.CodeBox(), "#FF8000");
    QCOMPARE(dialog.Chosen(), RgbToColor(0xFF, 0x80, 0x00));
    QCOMPARE(dialog.Picker()->currentColor(), QColor(0xFF, 0x80, 0x00));
    QVERIFY(OkEnabled(dialog));
    QVERIFY(dialog.ProblemLabel()->text().isEmpty());

    Type(dialog.CodeBox(), "#7c00");
    QCOMPARE(dialog.Chosen(), ColorValue{0x0000FF});
    QCOMPARE(dialog.Picker()->currentColor(), QColor(Qt::red));

    Type(dialog.CodeBox(), "#8001");
    QVERIFY(!OkEnabled(dialog));
    QVERIFY2(dialog.ProblemLabel()->text().contains("transparent"), qPrintable(dialog.ProblemLabel()->text()));
    QCOMPARE(dialog.Chosen(), ColorValue{0x0000FF});  // the last good one stays

    Type(dialog.CodeBox(), "orange");
    QVERIFY(!OkEnabled(dialog));
    QVERIFY(dialog.ProblemLabel()->text().startsWith("\"orange\" is no colour"));

    // Picking in the chooser writes the box anew and clears the problem.
    dialog.Picker()->setCurrentColor(QColor(0x12, 0x34, 0x56));
    QCOMPARE(dialog.CodeBox()->text(), QString("#123456"));
    QVERIFY(OkEnabled(dialog));
    QVERIFY(dialog.ProblemLabel()->text().isEmpty());
    QCOMPARE(dialog.Chosen(), RgbToColor(0x12, 0x34, 0x56));

    // Escape in the chooser closes the whole dialog, not the chooser alone.
    QTest::keyClick(dialog.Picker(), Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.Picker()->isHidden());
  }

  // The previews show the colour chosen and the one the calculator shows;
  // snapping makes them one, at the nearest colour the calculator shows.
  void snappingAndThePreviews() {
    const ColorValue dark = RgbToColor(7, 7, 7);  // the calculator drops it to black
    CalcColorDialog dialog(dark, false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.Chosen(), dark);
    QCOMPARE(dialog.OnCalculator(), kBlack);
    QCOMPARE(Shown(dialog.ChosenChip()), dark);
    QCOMPARE(Shown(dialog.CalculatorChip()), kBlack);

    QTest::mouseClick(dialog.SnapBox(), Qt::LeftButton, {}, QPoint(5, dialog.SnapBox()->height() / 2));
    QVERIFY(dialog.Snaps());
    QCOMPARE(dialog.Chosen(), RgbToColor(8, 8, 8));
    QCOMPARE(dialog.OnCalculator(), dialog.Chosen());
    QCOMPARE(Shown(dialog.ChosenChip()), RgbToColor(8, 8, 8));
    QCOMPARE(Shown(dialog.CalculatorChip()), RgbToColor(8, 8, 8));

    // Typed colours snap too; the calculator's own are left as they are.
    Type(dialog.CodeBox(), "#FF06FE");
    QCOMPARE(dialog.Chosen(), NearestCalcShownColor(RgbToColor(0xFF, 0x06, 0xFE)));
    Type(dialog.CodeBox(), "#56B5");
    QCOMPARE(dialog.Chosen(), ColorValue{0xADADAD});
  }

  // Through the ColorPicker: OK gives the colour, Cancel none; the box's
  // state comes back either way.
  void pickerAnswersAndKeepsTheSnapping() {
    bool snap = true;
    WhenOpen([](CalcColorDialog& dialog) {
      QVERIFY(dialog.Snaps());
      Type(dialog.CodeBox(), "#070707");
      QTest::mouseClick(dialog.Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QCOMPARE(PickColorForCalculator(kWhite, nullptr, snap), std::optional<ColorValue>(RgbToColor(8, 8, 8)));
    QVERIFY(snap);

    WhenOpen([](CalcColorDialog& dialog) {
      QCOMPARE(dialog.Chosen(), ColorValue{0x0000FF});  // the initial colour
      dialog.SnapBox()->setChecked(false);
      QTest::mouseClick(dialog.Buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QCOMPARE(PickColorForCalculator(0x0000FF, nullptr, snap), std::nullopt);
    QVERIFY(!snap);
  }

  // A swatch's double-click opens the dialog; whether it snaps is kept with
  // the view and comes back in the next window.
  void theEditorKeepsTheSnapping() {
    test::ForgetSavedSettings();
    const QString ini = config_.filePath("Quorvane/Ostravel/Tilvenna.ini");
    QFile::remove(ini);
    auto window = std::make_unique<EditorWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    SwatchPanel* swatch = window->Form()->Swatches[3];
    WhenOpen([](CalcColorDialog& dialog) {
      QVERIFY(!dialog.Snaps());
      dialog.SnapBox()->setChecked(true);
      Type(dialog.CodeBox(), "#010203");
      dialog.accept();
    });
    QTest::mouseDClick(swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(swatch->Color(), kBlack);  // snapped
    window->close();
    window.reset();
#ifndef Q_OS_WIN
    // Windows keeps it in the registry; the next window below reads it
    // back there too.
    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\nsnapToCalculatorColors=1\n"));
#endif

    window = std::make_unique<EditorWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    bool opened = false;
    WhenOpen([&opened](CalcColorDialog& dialog) {
      opened = true;
      QVERIFY(dialog.Snaps());
      dialog.reject();
    });
    QTest::mouseDClick(window->Form()->Swatches[3], Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(opened);
    window->close();
  }
};

QTEST_MAIN(ColorDialogTest)
#include "color_dialog_test.moc"
