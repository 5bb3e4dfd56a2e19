// The Image menu on the real window: each command through its action and
// its keys, its undo step taken back and forward, the size boxes and the
// view following, and the two dialogs answered by the test.

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/transforms.h"
#include "tests/support/address_space_limit.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/canvas_size_dialog.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/dialogs/scale_dialog.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/image_view.h"

using namespace tessaline;

namespace {

// Runs the Image menu's commands on a shown editor window and compares the picture, the size
// boxes, the view and the undo history after the steps. Pictures are compared as rows of letters:
// one helper turns pixels into text, another holds that text against the places that show the
// size. Before a test a new window gets a 3 x 2 picture and an empty, clean history, so steps
// count from zero. Failure messages gather in a shared list that must be empty when a test ends,
// so a test that expects a message compares it and clears the list itself.
constexpr ColorValue kPurple = 0x800080;

// The picture as text, one letter a pixel: a pixel's colour is its letter's
// code; the transparent swatch's purple shows as '-', white as '.'.
QStringList Text(const Picture& p) {
  QStringList rows;
  for (std::int32_t y = 0; y < p.GetHeight(); ++y) {
    QString row;
    for (std::int32_t x = 0; x < p.GetWidth(); ++x) {
      const ColorValue c = p.GetPixel(x, y);
      // Purple and white are picked out before the cast below, which keeps the low 16 bits: 'a' is
      // 0x61 and comes out as "a", but 0x800080 would be cut to 0x0080.
      if (c == kPurple) {
        row += QLatin1Char('-');
      } else if (c == kWhite) {
        row += QLatin1Char('.');
      } else {
        row += QChar(static_cast<char16_t>(c));
      }
    }
    rows << row;
  }
  return rows;
}

}  // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each of its
// data rows. A slot ending in _data supplies the rows for the slot of the same name.
class ImageMenuTest : public QObject {
  Q_OBJECT

 private:
  // Both folders are declared before window_, so they are destroyed after it.
  QTemporaryDir state_;
  QTemporaryDir config_;
  std::unique_ptr<EditorWindow> window_;
  // Filled by the failure presenter set in initTestCase. Whatever is still here in cleanup fails
  // the test.
  QStringList reports_;
  const QStringList original_ = {"abc", "def"};

  TForm1* Form() { return window_->Form(); }
  // A reference to the window's own picture. Writing through it makes no undo step, and it is
  // valid only until cleanup destroys the window.
  Picture& Pic() { return Form()->GetPicture(); }
  // Edit2 holds the width and Edit1 the height, so the list reads width, then height.
  QStringList Boxes() { return {Form()->Edit2->text(), Form()->Edit1->text()}; }
  void Undo() { Form()->History->UndoAction()->trigger(); }
  void Redo() { Form()->History->RedoAction()->trigger(); }

  // Looks a command up by the name that its undo step also shows. The map is built on each call
  // because init makes a new window, with new actions, for each test.
  QAction* Action(const QString& name) {
    const std::map<QString, QAction*> actions = {
        {"Flip Horizontal", window_->FlipHorizontalAction},
        {"Flip Vertical", window_->FlipVerticalAction},
        {"Rotate 90° Clockwise", window_->RotateClockwiseAction},
        {"Rotate 90° Counter-clockwise", window_->RotateCounterClockwiseAction},
        {"Rotate 180°", window_->Rotate180Action},
        {"Shift Left", window_->ShiftLeftAction},
        {"Shift Right", window_->ShiftRightAction},
        {"Shift Up", window_->ShiftUpAction},
        {"Shift Down", window_->ShiftDownAction},
        {"Canvas Size", window_->CanvasSizeAction},
        {"Scale", window_->ScaleAction},
    };
    // An unknown name throws std::out_of_range here, where operator[] could not be used on a const
    // map.
    return actions.at(name);
  }

  // Checks the picture, the boxes, the size the window read from them and
  // the view's size, at the start zoom.
  void Check(const QStringList& pixels) {
    // By default a failed QCOMPARE returns from Check alone: the test is marked as failed, but its
    // function goes on with the next line.
    QCOMPARE(Text(Pic()), pixels);
    // The expected size comes from the rows themselves: {"da", "eb", "fc"} means 2 wide and 3
    // high. With no rows, value(0) is an empty string and the width is 0.
    const auto width = static_cast<int>(pixels.value(0).size());
    const auto height = static_cast<int>(pixels.size());
    QCOMPARE(Boxes(), QStringList({QString::number(width), QString::number(height)}));
    QCOMPARE(Form()->PicWidth, width);
    QCOMPARE(Form()->PicHeight, height);
    QCOMPARE(Form()->Image1->size(), QSize(width * Form()->Zoom(), height * Form()->Zoom()));
  }

 private slots:
  void initTestCase() {
    // Recovery files and settings in folders of the test's own.
    QVERIFY(state_.isValid() && config_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    // A save question is answered with discard at once, so no test waits for a user.
    SetSaveQuestionPresenter([](const QString&, const QString&) { return SaveAnswer::kDiscard; });
  }

  // A 3 x 2 picture of letters, with no history yet.
  void init() {
    reports_.clear();
    test::ForgetSavedSettings();
    window_ = std::make_unique<EditorWindow>();
    window_->show();
    // Key clicks reach menu shortcuts only in an active window, so the tests wait for that first.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    // Canvas Size fills new pixels with this swatch's colour, which Text shows as '-'. Columns
    // added by typing a size are white and show as '.'.
    Form()->Swatches[kTransparentSwatch]->SetColor(kPurple);
    Form()->Edit2->setText("3");
    Form()->Edit1->setText("2");
    // The boxes already say 3 x 2, so the picture put in here agrees with them. Pixels go row by
    // row: 'a', 'b', 'c' are y = 0.
    Pic().Replace(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'});
    // Drops any steps the lines above made. With the empty stack then marked clean,
    // isWindowModified tells whether a test has moved away from this state.
    Form()->History->Clear();
    Form()->History->Stack()->setClean();
    Check(original_);
  }

  void cleanup() {
    // The window goes first, so a message reported while it is being destroyed is caught by the
    // check below.
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  void menuSitsAfterEditWithItsKeys() {
    QStringList menus;
    for (QAction* a : window_->menuBar()->actions()) menus << a->text();
    // Only the first four menus are compared, so menus added after View do not matter here.
    QCOMPARE(menus.mid(0, 4), QStringList({"&File", "&Edit", "&Image", "&View"}));
    // An empty key text stands for a command without a shortcut: an empty QKeySequence turns into
    // an empty string.
    const std::vector<std::pair<QString, QString>> keys = {
        {"Flip Horizontal", "Shift+H"},      {"Flip Vertical", "Shift+V"},
        {"Rotate 90° Clockwise", "Ctrl+R"},  {"Rotate 90° Counter-clockwise", "Ctrl+L"},
        {"Rotate 180°", ""},                 {"Shift Left", "Ctrl+Shift+Left"},
        {"Shift Right", "Ctrl+Shift+Right"}, {"Shift Up", "Ctrl+Shift+Up"},
        {"Shift Down", "Ctrl+Shift+Down"},   {"Canvas Size", "Ctrl+Alt+C"},
        {"Scale", "Ctrl+Alt+S"},
    };
    for (const auto& [name, key] : keys) QCOMPARE(Action(name)->shortcut().toString(), key);
  }

  void operationsAreStepsThatKeepNoPixels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("pixels");
    QTest::newRow("flip h") << "Flip Horizontal" << QStringList{"cba", "fed"};
    QTest::newRow("flip v") << "Flip Vertical" << QStringList{"def", "abc"};
    QTest::newRow("cw") << "Rotate 90° Clockwise" << QStringList{"da", "eb", "fc"};
    QTest::newRow("ccw") << "Rotate 90° Counter-clockwise" << QStringList{"cf", "be", "ad"};
    QTest::newRow("180") << "Rotate 180°" << QStringList{"fed", "cba"};
    QTest::newRow("left") << "Shift Left" << QStringList{"bca", "efd"};
    QTest::newRow("right") << "Shift Right" << QStringList{"cab", "fde"};
    // With two rows, moving up or down by one swaps them, so both shifts and the vertical flip
    // give the same picture. The key test tells the directions apart on three rows.
    QTest::newRow("up") << "Shift Up" << QStringList{"def", "abc"};
    QTest::newRow("down") << "Shift Down" << QStringList{"def", "abc"};
  }
  void operationsAreStepsThatKeepNoPixels() {
    QFETCH(QString, name);
    QFETCH(QStringList, pixels);
    Action(name)->trigger();
    Check(pixels);
    QCOMPARE(Form()->History->Stack()->count(), 1);
    QCOMPARE(Form()->History->UndoAction()->text(), "&Undo " + name);
    // No pixels are stored for these commands, so undo has to work the old picture out from the
    // present one.
    QCOMPARE(Form()->History->Bytes(), std::size_t{0});
    QVERIFY(window_->isWindowModified());
    Undo();
    Check(original_);
    // Undo has brought the stack back to the state init marked clean.
    QVERIFY(!window_->isWindowModified());
    Redo();
    Check(pixels);
    // Twice over, and back through both.
    Action(name)->trigger();
    Undo();
    Check(pixels);
    Undo();
    Check(original_);
  }

  void keysReachTheCommandsFromThePictureNotFromTheText() {
    Form()->Image1->setFocus();
    QTest::keyClick(Form()->Image1, Qt::Key_H, Qt::ShiftModifier);
    Check({"cba", "fed"});
    QTest::keyClick(Form()->Image1, Qt::Key_R, Qt::ControlModifier);
    Check({"fc", "eb", "da"});
    // Three rows show the direction: down moves "da" from the bottom to the top, while up would
    // have put "eb" first.
    QTest::keyClick(Form()->Image1, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    Check({"da", "fc", "eb"});
    QCOMPARE(Form()->History->Stack()->count(), 3);
    // In a size box Shift+H types and Ctrl+Shift+Left selects, as ever;
    // Ctrl+L still turns the picture.
    Form()->Edit2->setFocus();
    // End drops any selection and puts the cursor after the "2", so the next key selects that one
    // character leftwards.
    QTest::keyClick(Form()->Edit2, Qt::Key_End);
    QTest::keyClick(Form()->Edit2, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Form()->Edit2->selectedText(), "2");
    QTest::keyClick(Form()->Edit2, Qt::Key_L, Qt::ControlModifier);
    Check({"acb", "dfe"});
    // Three steps from the picture and one from Ctrl+L: Ctrl+Shift+Left in the box added none.
    QCOMPARE(Form()->History->Stack()->count(), 4);
  }

  // A quarter turn right after typing a size: the typing is one step, the
  // turn another, each undone on its own.
  void aTurnAfterTypingIsAStepOfItsOwn() {
    Form()->Edit2->setFocus();
    // With the old text selected, typing "4" replaces it, and the picture grows from 3 to 4
    // columns. The new white column becomes the bottom row ".." after the clockwise turn.
    QTest::keyClick(Form()->Edit2, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Form()->Edit2, "4");
    QCOMPARE(Pic().GetWidth(), 4);
    window_->RotateClockwiseAction->trigger();
    Check({"da", "eb", "fc", ".."});
    Undo();
    QCOMPARE(Boxes(), QStringList({"4", "2"}));
    QCOMPARE(Pic().GetWidth(), 4);
    Undo();
    Check(original_);
  }

  // A turn of a picture that is not square needs a second grid. Without
  // the memory for it the picture and the history stay as they were; when
  // an undo cannot get it, the history goes and the user is told.
  void aTurnWithoutMemoryChangesNothing() {
    if (!test::kAddressSpaceLimitsWork) QSKIP("the address sanitizer takes over allocation failures");
    // At 4 bytes a pixel this grid takes 4096 x 2048 x 4 = 32 MiB. The turn needs as much again,
    // and the limits below leave 16 MiB.
    Pic().Replace(4096, 2048, std::vector<ColorValue>(std::size_t{4096} * 2048, 'a'));
    // Replace changes the picture alone, so the boxes and the view are brought to its size here.
    Form()->MatchSizeToPicture();
    Form()->History->Clear();
    bool limited = false;
    {
      const test::AddressSpaceLimit limit(std::size_t{16} << 20);
      // Noted inside the block but checked after it, so that the test macros do not have to
      // allocate under the limit.
      limited = limit.Active();
      window_->RotateClockwiseAction->trigger();
    }
    QVERIFY(limited);
    QCOMPARE(reports_, QStringList({"Out of system resources."}));
    reports_.clear();
    QCOMPARE(Boxes(), QStringList({"4096", "2048"}));
    QCOMPARE(Pic().GetWidth(), 4096);
    QCOMPARE(Form()->History->Stack()->count(), 0);

    window_->RotateClockwiseAction->trigger();
    QCOMPARE(Boxes(), QStringList({"2048", "4096"}));
    {
      const test::AddressSpaceLimit limit(std::size_t{16} << 20);
      Undo();
    }
    // The history may be cleared after Undo has returned, so this runs the event loop until the
    // count is 0 or the wait times out.
    QTRY_COMPARE(Form()->History->Stack()->count(), 0);
    QCOMPARE(reports_, QStringList({"There was not enough memory to take this step. The picture stays as it is, "
                                    "and the history is cleared."}));
    reports_.clear();
    QCOMPARE(Boxes(), QStringList({"2048", "4096"}));
    QCOMPARE(Pic().GetWidth(), 2048);
    // The stack is empty again, yet the picture is still the turned one, so the window must go on
    // counting as modified.
    QVERIFY(window_->isWindowModified());
    QVERIFY(!Form()->History->UndoAction()->isEnabled());
  }

  void canvasSizeAnsweredByTheTest() {
    std::vector<std::pair<int, int>> asked;
    CanvasSizeChoice answer{5, 3, static_cast<int>(Anchor::kBottomRight)};
    bool cancel = true;
    // The callback refers to locals of this test, so changing answer or cancel between triggers
    // changes the next reply. It must not be called once the test function has returned.
    window_->ChooseCanvasSize = [&](QWidget*, std::int32_t w, std::int32_t h) -> std::optional<CanvasSizeChoice> {
      asked.emplace_back(w, h);
      if (cancel) return std::nullopt;
      return answer;
    };
    window_->CanvasSizeAction->trigger();
    Check(original_);
    QCOMPARE(Form()->History->Stack()->count(), 0);
    cancel = false;
    window_->CanvasSizeAction->trigger();
    // From 3 x 2 to 5 x 3 with the old picture held at the bottom right: two new columns on the
    // left and one new row on top.
    const QStringList grown = {"-----", "--abc", "--def"};
    Check(grown);
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Canvas Size"));
    answer = {2, 1, static_cast<int>(Anchor::kTopLeft)};
    window_->CanvasSizeAction->trigger();
    Check({"--"});
    // The callback is given the picture's present size: 3 x 2 twice, as the cancelled call changed
    // nothing, then 5 x 3.
    QCOMPARE(asked, (std::vector<std::pair<int, int>>{{3, 2}, {3, 2}, {5, 3}}));
    Undo();
    Check(grown);
    Undo();
    Check(original_);
    Redo();
    Check(grown);
  }

  // Canvas Size at each anchor, each side grown, kept or shrunk: the step
  // keeps just the pixels cut off, and undo, redo and undo again give the
  // pictures and boxes each way.
  void canvasSizeStepsKeepOnlyWhatIsCut_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("anchor");
    const std::pair<int, int> sizes[] = {{5, 4}, {2, 2}, {3, 1}, {1, 4}, {6, 1}, {1, 1}, {4, 2}};
    // The loop runs over the Anchor values as the numbers 0 to 8, giving 9 x 7 = 63 rows.
    for (int anchor = 0; anchor < 9; ++anchor) {
      for (const auto& [w, h] : sizes)
        QTest::addRow("anchor %d, %d x %d", anchor, w, h) << w << h << anchor;
    }
  }
  void canvasSizeStepsKeepOnlyWhatIsCut() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, anchor);
    window_->ChooseCanvasSize = [&](QWidget*, std::int32_t, std::int32_t) {
      return std::optional<CanvasSizeChoice>({width, height, anchor});
    };
    Picture expected;
    expected.Replace(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'});
    // The expected picture comes from ResizeCanvas called directly. These rows therefore check
    // that the command, its undo and its redo agree with that function, not the function's own
    // pixels.
    ResizeCanvas(expected, width, height, static_cast<Anchor>(anchor), kPurple);
    const QStringList resized = Text(expected);
    // Old pixels less those that stay: 2 x 2 keeps 4 of 6 and cuts 2, 6 x 1 keeps 3 and cuts 3,
    // and 5 x 4 cuts none.
    const auto cut = static_cast<std::size_t>(6 - std::min(width, 3) * std::min(height, 2));

    window_->CanvasSizeAction->trigger();
    Check(resized);
    QCOMPARE(Form()->History->Stack()->count(), 1);
    QCOMPARE(Form()->History->Bytes(), cut * sizeof(ColorValue));
    Undo();
    Check(original_);
    QVERIFY(!window_->isWindowModified());
    // Undo puts the cut pixels back into the picture, so the step no longer holds them.
    QCOMPARE(Form()->History->Bytes(), std::size_t{0});
    Redo();
    Check(resized);
    QCOMPARE(Form()->History->Bytes(), cut * sizeof(ColorValue));
    Undo();
    Check(original_);
  }

  // Scale up and down by whole and other factors: a whole multiple of each
  // side keeps nothing, anything else the old grid; the same pictures and
  // boxes through undo, redo and undo.
  void scaleStepsKeepTheOldGridOnlyWhenScalingCannotUndo_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("keepsGrid");
    QTest::newRow("up twice") << 6 << 4 << false;
    QTest::newRow("up 3 x 1") << 9 << 2 << false;
    QTest::newRow("up 1 x 2") << 3 << 4 << false;
    QTest::newRow("up by 4/3 and 3/2") << 4 << 3 << true;
    QTest::newRow("down to one pixel") << 1 << 1 << true;
    QTest::newRow("down the width") << 2 << 2 << true;
    QTest::newRow("wider, lower") << 5 << 1 << true;
    // Twice the width alone could be undone by scaling, but halving the height loses a row, so the
    // whole grid is kept.
    QTest::newRow("up 2 x 1 and 1/2") << 6 << 1 << true;
  }
  void scaleStepsKeepTheOldGridOnlyWhenScalingCannotUndo() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, keepsGrid);
    window_->ChooseScale = [&](QWidget*, std::int32_t, std::int32_t) {
      return std::optional<ScaleChoice>({width, height});
    };
    Picture expected;
    expected.Replace(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'});
    ScaleNearest(expected, width, height);
    const QStringList scaled = Text(expected);
    // Taken before the command runs, while the picture still has its old 6 pixels.
    const std::size_t kept = keepsGrid ? Pic().Pixels().size() * sizeof(ColorValue) : 0;

    // The first round makes the step and the second takes it again through Redo; both must leave
    // the same picture, label and byte count.
    for (int round = 0; round < 2; ++round) {
      if (round == 0) {
        window_->ScaleAction->trigger();
      } else {
        Redo();
      }
      Check(scaled);
      QCOMPARE(Form()->History->Stack()->count(), 1);
      QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Scale"));
      QCOMPARE(Form()->History->Bytes(), kept);
      Undo();
      Check(original_);
      QCOMPARE(Form()->History->Bytes(), std::size_t{0});
      QVERIFY(!window_->isWindowModified());
    }
    // The grid handed back is the picture's own again, and a redo keeps
    // the grid as it is then: a pixel changed outside the history stays
    // changed through redo and undo.
    Pic().SetPixel(0, 0, 'z');
    Redo();
    Undo();
    Check({"zbc", "def"});
  }

  void scaleAnsweredByTheTest() {
    ScaleChoice answer{6, 4};
    window_->ChooseScale = [&](QWidget*, std::int32_t w, std::int32_t h) -> std::optional<ScaleChoice> {
      // Any size other than the picture's own 3 x 2 cancels, and the check for the doubled picture
      // below would then fail.
      if (w != 3 || h != 2) return std::nullopt;
      return answer;
    };
    window_->ScaleAction->trigger();
    const QStringList doubled = {"aabbcc", "aabbcc", "ddeeff", "ddeeff"};
    Check(doubled);
    QCOMPARE(Form()->History->UndoAction()->text(), QString("&Undo Scale"));
    Undo();
    Check(original_);
    Redo();
    Check(doubled);
  }

  // The dialogs themselves, as the user fills them in.
  void canvasSizeDialogGivesSizeAndAnchor() {
    // Opening the dialog blocks this function in the dialog's own event loop, so the answers are
    // queued first. The timer fires once that loop runs.
    QTimer::singleShot(0, this, [] {
      auto* dialog = qobject_cast<CanvasSizeDialog*>(QApplication::activeModalWidget());
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->WidthBox->value(), 3);
      QCOMPARE(dialog->Anchors->checkedId(), static_cast<int>(Anchor::kCenter));
      QCOMPARE(dialog->Anchors->buttons().size(), 9);
      dialog->WidthBox->setValue(9000);  // beyond the bound: kept at it
      dialog->HeightBox->setValue(7);
      QTest::mouseClick(dialog->Anchors->button(static_cast<int>(Anchor::kTopRight)), Qt::LeftButton);
      dialog->accept();
    });
    const auto chosen = ChooseCanvasSizeWithDialog(window_.get(), 3, 2);
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, (CanvasSizeChoice{Picture::kMaxSide, 7, static_cast<int>(Anchor::kTopRight)}));
    // Closing the dialog instead of accepting it must give no choice.
    QTimer::singleShot(0, this, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!ChooseCanvasSizeWithDialog(window_.get(), 3, 2).has_value());
  }

  void scaleDialogByFactorOrSize() {
    ScaleDialog dialog(10, 6);
    QVERIFY(dialog.ByFactor->isChecked());
    dialog.Factor->setValue(0.5);
    QCOMPARE(dialog.Choice(), (ScaleChoice{5, 3}));
    QCOMPARE(dialog.WidthBox->value(), 5);
    dialog.Factor->setValue(0.01);  // held at 1/8
    // An eighth of 10 x 6 is 1.25 x 0.75, which becomes 1 x 1.
    QCOMPARE(dialog.Choice(), (ScaleChoice{1, 1}));
    dialog.BySize->setChecked(true);
    QVERIFY(!dialog.Factor->isEnabled());
    dialog.WidthBox->setValue(40);
    dialog.HeightBox->setValue(3);
    QCOMPARE(dialog.Choice(), (ScaleChoice{40, 3}));
    QVERIFY(dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());

    // Eight times 2000 is beyond the bound: OK waits, and the dialog says why.
    ScaleDialog large(2000, 10);
    large.Factor->setValue(8);
    QVERIFY(!large.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    QVERIFY(large.Problem->text().contains("16000 x 80"));
    large.Factor->setValue(4);
    QVERIFY(large.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    QCOMPARE(large.Choice(), (ScaleChoice{8000, 40}));

    // Here 3 / 8 is 0.375, which rounding would take to 0: a side is kept at one pixel or more.
    QCOMPARE(ScaledSize(3, 5, 0.125), (ScaleChoice{1, 1}));
    // ScaledSize does not hold its result to the bound, as 8192 x 8 = 65536 shows. Telling the
    // user is left to ScaleProblem, which accepts 8192 itself and objects from 8193.
    QCOMPARE(ScaledSize(8192, 1, 8), (ScaleChoice{65536, 8}));
    QVERIFY(ScaleProblem({8193, 1}).contains("8192"));
    QVERIFY(ScaleProblem({8192, 8192}).isEmpty());
  }
};

// Makes the QApplication and runs the slots. The moc file is included after it because the
// Q_OBJECT class is declared in this source file, not in a header.
QTEST_MAIN(ImageMenuTest)
#include "image_menu_test.moc"
