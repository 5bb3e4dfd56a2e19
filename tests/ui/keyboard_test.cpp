// The editor from the keyboard: where the focus goes, which keys the text
// fields keep and which reach the menus, the colour pick with Ctrl, the tab
// chain, the swatches' keys and names, the questions' access keys, and a
// status bar that follows what changes under a cursor standing still.

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <memory>

#include "core/recovery_file.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/editor_window/shortcut_priority.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/picture_box.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"

using namespace tessaline;

namespace {

constexpr int kRedSwatch = 6;  // 0x0000FF
constexpr ColorValue kRed = 0x0000FF;
constexpr int kGreenSwatch = 1;  // 0x008000
constexpr ColorValue kGreen = 0x008000;

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  std::unique_ptr<EditorWindow> window_;
  QStringList reports_;
  int saveDialogs_ = 0;

  TForm1* Form() { return window_->Form(); }
  Picture& Pic() { return Form()->GetPicture(); }
  QLabel* PixelStatus() { return window_->statusBar()->findChild<QLabel*>("PixelStatus"); }

  void PickPen(int swatch, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Form()->Swatches[swatch], button, {}, QPoint(12, 12));
  }
  // A click at picture pixel (x, y) at the start zoom of 6.
  void ClickPixel(int x, int y, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(Form()->Image1, button, modifiers, QPoint(x * 6 + 2, y * 6 + 2));
  }
  // Hovers the cursor over view point `at` with no button held.
  void HoverAt(QPoint at) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), Form()->Image1->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Form()->Image1, &move);
  }

 private slots:
  void initTestCase() {
    QVERIFY(state_.isValid() && config_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    SetQuestionPresenter([](const QString&, const QString&) { return false; });
    SetSaveQuestionPresenter([](const QString&, const QString&) { return SaveAnswer::kDiscard; });
  }

  void init() {
    reports_.clear();
    saveDialogs_ = 0;
    // Each test starts as a first run: the last test's window saved its
    // view (zoom, grid) when it closed.
    QDir(config_.path() + "/Quorvane").removeRecursively();
    test::ForgetSavedSettings();
    window_ = std::make_unique<EditorWindow>();
    window_->Dialogs.open = [](QWidget*, const QString&, const QString&, const QStringList&) {
      return std::optional<QString>();
    };
    window_->Dialogs.save = [this](QWidget*, const QString&, const QString&, const QStringList&, QString*) {
      ++saveDialogs_;
      return std::optional<QString>();
    };
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  void cleanup() {
    if (window_) window_->close();
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  // A click on the picture takes the focus from the text area: the tool
  // keys and Ctrl+Z then act on the picture, and the frame shows it.
  void clickingThePictureGivesItTheKeys() {
    auto* box = qobject_cast<PictureBox*>(Form()->ScrollBox1);
    QVERIFY(box != nullptr);
    Form()->Memo1->setFocus();
    QVERIFY(!box->FocusShown());
    PickPen(kRedSwatch);
    ClickPixel(1, 1);
    QVERIFY(Form()->Image1->hasFocus());
    QVERIFY(box->FocusShown());
    QCOMPARE(Pic().GetPixel(1, 1), kRed);
    QCOMPARE(Form()->Memo1->toPlainText(), QString());  // no key went there

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L);
    QCOMPARE(Form()->CurrentTool, Tool::kLine);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QCOMPARE(Form()->CurrentTool, Tool::kPen);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Pic().GetPixel(1, 1), kWhite);

    Form()->Memo1->setFocus();
    QVERIFY(!box->FocusShown());
  }

  // The text area keeps Ctrl+Z for typing of its own; a statement the
  // window wrote there is not that, so the keys go to the picture.
  void undoInTheTextAreaFallsBackToThePicture() {
    PickPen(kRedSwatch);
    ClickPixel(2, 0);
    QTest::mouseClick(Form()->Button2, Qt::LeftButton);  // Get DIMGROB From Picture
    QVERIFY(Form()->Memo1->hasFocus());
    const QString statement = Form()->Memo1->toPlainText();
    QVERIFY(statement.startsWith("DIMGROB_P"));

    QTest::keyClick(Form()->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Pic().GetPixel(2, 0), kWhite);
    QCOMPARE(Form()->Memo1->toPlainText(), statement);
    QTest::keyClick(Form()->Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Pic().GetPixel(2, 0), kRed);
    QTest::keyClick(Form()->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Form()->Memo1, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Pic().GetPixel(2, 0), kRed);
    QCOMPARE(Form()->Memo1->toPlainText(), statement);

    // Typing is the text's own: Ctrl+Z takes it back and leaves the picture.
    QTest::keyClick(Form()->Memo1, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(Form()->Memo1, "xy");
    QTest::keyClick(Form()->Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Form()->Memo1->toPlainText(), statement);
    QCOMPARE(Pic().GetPixel(2, 0), kRed);
    QTest::keyClick(Form()->Memo1, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Form()->Memo1->toPlainText().endsWith("xy"));
    QCOMPARE(Pic().GetPixel(2, 0), kRed);
  }

  // The menus' keys reach the window from the text fields, which keep only
  // their editing keys.
  void shortcutsReachTheWindowFromTextFields_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("text area") << "Memo1";
    QTest::newRow("width box") << "Edit2";
    QTest::newRow("height box") << "Edit1";
  }
  void shortcutsReachTheWindowFromTextFields() {
    QFETCH(QString, field);
    auto* widget = Form()->findChild<QWidget*>(field);
    QVERIFY(widget != nullptr);
    widget->setFocus();
    QSignalSpy exported(window_->ExportAction, &QAction::triggered);
    QTest::keyClick(widget, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(exported.count(), 1);
    QCOMPARE(saveDialogs_, 1);  // Export Statement asked where to
    QTest::keyClick(widget, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(window_->GridAction->isChecked());
    QTest::keyClick(widget, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(saveDialogs_, 2);  // Save As
    QVERIFY(widget->hasFocus());

    // Select all, then cut: still the field's own.
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QCOMPARE(box->selectedText(), QString("10"));
      QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
      QCOMPARE(box->text(), QString());
      QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);  // the box's own undo
      QCOMPARE(box->text(), QString("10"));
    } else {
      QTest::keyClicks(widget, "abc");
      QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
      QCOMPARE(Form()->Memo1->SelectedText(), QString("abc"));
    }
  }

  void textEditingKeys() {
    struct Case {
      int key;
      Qt::KeyboardModifiers modifiers;
      QString text;
      bool canUndo;
      bool kept;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::ControlModifier, "\x01", false, true},
        {Qt::Key_C, Qt::ControlModifier, "\x03", false, true},
        {Qt::Key_V, Qt::ControlModifier, "\x16", false, true},
        {Qt::Key_X, Qt::ControlModifier, "\x18", false, true},
        {Qt::Key_Left, Qt::ShiftModifier, "", false, true},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "", false, true},
        {Qt::Key_Home, Qt::ShiftModifier, "", false, true},
        {Qt::Key_End, Qt::NoModifier, "", false, true},
        {Qt::Key_Backspace, Qt::ControlModifier, "", false, true},
        {Qt::Key_B, Qt::NoModifier, "b", false, true},        // typing, not the pen's key
        {Qt::Key_B, Qt::ShiftModifier, "B", false, true},
        {Qt::Key_Z, Qt::ControlModifier, "\x1a", true, true},  // undo with something to undo
        {Qt::Key_Z, Qt::ControlModifier, "\x1a", false, false},
        {Qt::Key_E, Qt::ControlModifier, "\x05", false, false},  // end of line on X11: Export here
        {Qt::Key_K, Qt::ControlModifier, "\x0b", false, false},
        {Qt::Key_G, Qt::ControlModifier, "\x07", false, false},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "\x13", false, false},
        {Qt::Key_F1, Qt::NoModifier, "", false, false},
        {Qt::Key_Left, Qt::AltModifier, "", false, false},
    };
    for (const Case& c : cases) {
      const QKeyEvent key(QEvent::ShortcutOverride, c.key, c.modifiers, c.text);
      QVERIFY2(IsTextEditingKey(key, c.canUndo, false) == c.kept,
               qPrintable(QKeySequence(c.key | c.modifiers).toString()));
    }
  }

  void saveAsHasCtrlShiftSEverywhere() {
    QVERIFY(window_->SaveAsAction->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    ClickPixel(0, 0);
    QTest::keyClick(Form()->Image1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(saveDialogs_, 1);
  }

  // With the pen or the bucket, Ctrl+click gives the button's pen the
  // pixel's colour and paints nothing; the shape tools draw with Ctrl.
  void ctrlClickPicksAColour_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("picks");
    QTest::newRow("pen, left") << "pen" << int(Qt::LeftButton) << true;
    QTest::newRow("pen, right") << "pen" << int(Qt::RightButton) << true;
    QTest::newRow("bucket, middle") << "bucket" << int(Qt::MiddleButton) << true;
    QTest::newRow("line") << "line" << int(Qt::LeftButton) << false;
    QTest::newRow("rectangle") << "rectangle" << int(Qt::LeftButton) << false;
  }
  void ctrlClickPicksAColour() {
    QFETCH(QString, tool);
    QFETCH(int, button);
    QFETCH(bool, picks);
    QAction* action = tool == "pen"      ? window_->PenAction
                      : tool == "bucket" ? window_->BucketAction
                      : tool == "line"   ? window_->LineAction
                                         : window_->RectangleAction;
    Pic().SetPixel(3, 2, kGreen);
    PickPen(kRedSwatch, Qt::LeftButton);
    PickPen(kRedSwatch, Qt::RightButton);
    PickPen(kRedSwatch, Qt::MiddleButton);
    action->trigger();
    const int pen = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
    ClickPixel(3, 2, Qt::MouseButton(button), Qt::ControlModifier);
    if (picks) {
      QCOMPARE(Form()->PenColors[pen], kGreen);
      QCOMPARE(Pic().GetPixel(3, 2), kGreen);
      QCOMPARE(Form()->History->Stack()->count(), 0);
    } else {
      QCOMPARE(Form()->PenColors[pen], kRed);
      QCOMPARE(Pic().GetPixel(3, 2), kRed);
    }
  }

  // Tab goes through the window as it reads: sizes, imports, statements,
  // Help, zoom, swatches, Fill, picture, text, Select all.
  void tabFollowsReadingOrder() {
    Form()->Edit2->setFocus();
    QStringList expected = {"Edit2", "Edit1", "Button1", "Button11", "Button7", "Button2", "Button5", "Button4",
                            "TrackBar1", "Panel1", "Panel2", "Panel3", "Panel4"};
    for (int n = 0; n < kSwatchCount; ++n) expected << QString("Swatch%1").arg(n);
    expected << "Button3" << "Image1" << "Memo1" << "Button10" << "Edit2";
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
      visited << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    // A click on a swatch leaves the focus where it was.
    ClickPixel(0, 0);
    PickPen(kRedSwatch);
    QVERIFY(Form()->Image1->hasFocus());
  }

  void swatchKeys() {
    SwatchPanel* red = Form()->Swatches[kRedSwatch];
    SwatchPanel* green = Form()->Swatches[kGreenSwatch];
    red->setFocus();
    QTest::keyClick(red, Qt::Key_Space);
    QCOMPARE(Form()->PenColors[0], kRed);
    green->setFocus();
    QTest::keyClick(green, Qt::Key_Return);
    QCOMPARE(Form()->PenColors[0], kGreen);
    QTest::keyClick(red, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(Form()->PenColors[1], kRed);
    QTest::keyClick(green, Qt::Key_Menu);
    QCOMPARE(Form()->PenColors[1], kGreen);
    QCOMPARE(Form()->PenColors[0], kGreen);
  }

  // Every control in the tab chain has a name a screen reader can say;
  // the swatches say their colour and which pens hold it, the zoom its
  // value.
  void namesAndTooltips() {
    int named = 0;
    for (QWidget* w : Form()->findChildren<QWidget*>()) {
      if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(Form())) continue;
      const auto* button = qobject_cast<QPushButton*>(w);
      QVERIFY2(!w->accessibleName().isEmpty() || (button && !button->text().isEmpty()),
               qPrintable(w->objectName()));
      ++named;
    }
    QVERIFY(named > 30);  // the swatches and all
    for (QWidget* box : {static_cast<QWidget*>(Form()->Edit1), static_cast<QWidget*>(Form()->Edit2)})
      QVERIFY(box->toolTip().contains("8192"));
    // A bad size takes the box's tooltip for its reason, and gives it back.
    Form()->Edit2->setText("abc");
    QCOMPARE(Form()->Edit2->toolTip(), QString("The width is not a number"));
    Form()->Edit2->setText("12");
    QCOMPARE(Form()->Edit2->toolTip(), TForm1::SizeBoxToolTip(SizeSide::kWidth));

    QCOMPARE(Form()->TrackBar1->toolTip(), QString("Zoom: 6 screen pixels a picture pixel"));
    Form()->TrackBar1->setValue(9);
    QCOMPARE(Form()->TrackBar1->toolTip(), QString("Zoom: 9 screen pixels a picture pixel"));

    PickPen(kRedSwatch, Qt::LeftButton);
    QCOMPARE(Form()->Swatches[kRedSwatch]->toolTip(), QString("Swatch 7: #FF0000, left pen"));
    PickPen(kRedSwatch, Qt::MiddleButton);
    QCOMPARE(Form()->Swatches[kRedSwatch]->toolTip(), QString("Swatch 7: #FF0000, left and middle pens"));
    QCOMPARE(Form()->Swatches[kRedSwatch]->accessibleName(), QString("Swatch 7"));
    QCOMPARE(Form()->Swatches[kTransparentSwatch]->toolTip(), QString("Transparent colour: #FEFFFF"));
    Form()->Swatches[kGreenSwatch]->SetColor(0x123456);
    QCOMPARE(Form()->Swatches[kGreenSwatch]->toolTip(), QString("Swatch 2: #563412"));
  }

  void questionBoxesHaveAccessKeys() {
    const auto save = NewSaveChangesBox("Tessaline", "Save the changes?");
    QCOMPARE(save->button(QMessageBox::Save)->text(), QString("&Save"));
    QCOMPARE(save->button(QMessageBox::Discard)->text(), QString("&Discard"));
    QCOMPARE(save->button(QMessageBox::Cancel)->text(), QString("&Cancel"));
    const auto yesNo = NewYesNoBox("Tessaline", "Restore?", true);
    QCOMPARE(yesNo->button(QMessageBox::Yes)->text(), QString("&Yes"));
    QCOMPARE(yesNo->button(QMessageBox::No)->text(), QString("&No"));
    QCOMPARE(yesNo->defaultButton(), yesNo->button(QMessageBox::Yes));

    // Alt+D answers the real box.
    window_->hide();
    QTimer::singleShot(0, save.get(), [&save] {
      QVERIFY(QTest::qWaitForWindowActive(save.get()));
      QTest::keyClick(save.get(), Qt::Key_D, Qt::AltModifier);
    });
    QCOMPARE(save->exec(), int(QMessageBox::Discard));
  }

  void recoveryQuestionNamesTheDocument() {
    RecoveryState state;
    state.documentName = "sprite.png";
    const QDateTime when(QDate(2026, 12, 16), QTime(14, 3));
    QCOMPARE(RecoveryQuestion(state, when),
             QString::fromUtf8("Tessaline did not close properly. Restore \u201csprite.png\u201d as it was at "
                               "2026-12-16 14:03?"));
    state.documentName.clear();
    QVERIFY(RecoveryQuestion(state, when).contains(QString::fromUtf8("\u201cUntitled\u201d")));
  }

  // The status bar's pixel follows what happens under a cursor that stands
  // still: a click, an undo, a zoom, a scroll.
  void statusBarFollowsEveryChange() {
    QLabel* status = PixelStatus();
    QVERIFY(status != nullptr);
    HoverAt(QPoint(13, 13));  // pixel (2, 2) at zoom 6
    QVERIFY(status->text().startsWith("(2, 2)  #FFFFFF"));
    PickPen(kRedSwatch);
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, {}, QPoint(13, 13));
    QVERIFY2(status->text().startsWith("(2, 2)  #FF0000"), qPrintable(status->text()));
    QTest::keyClick(Form()->Image1, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(status->text().startsWith("(2, 2)  #FFFFFF"), qPrintable(status->text()));
    window_->ZoomInAction->trigger();  // 13 / 7: pixel 1
    QVERIFY2(status->text().startsWith("(1, 1)  #FFFFFF"), qPrintable(status->text()));

    // Scrolled, another pixel comes under the cursor.
    Form()->Edit2->setText("300");
    Pic().SetPixel(11, 1, kRed);
    QScrollBar* h = Form()->ScrollBox1->horizontalScrollBar();
    QVERIFY(h->maximum() >= 70);
    h->setValue(70);  // 13 + 70 = 83: pixel 11 at zoom 7
    QVERIFY2(status->text().startsWith("(11, 1)  #FF0000"), qPrintable(status->text()));
  }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
