// Sprite sheets in motion on the real window: View > Animation Preview
// (the frames it plays, its keys, its timer, following the picture while
// it is painted, its settings kept between windows, the Export Tiles
// dialog starting from its tiles) and View > Onion Skin in the main view.

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/animation_preview.h"
#include "ui/widgets/image_view.h"

using namespace tessaline;

namespace {

constexpr ColorValue kPurple = 0x800080;  // the transparent swatch's colour here
constexpr int kZoom = 6;                  // the main view's zoom on a first run

QPoint ViewOf(PixelPoint p) { return QPoint(p.x * kZoom + kZoom / 2, p.y * kZoom + kZoom / 2); }

// The picture's colour for a letter, and how the screen shows it.
ColorValue ColorOf(char letter) { return 0x10000 * static_cast<unsigned char>(letter); }
QRgb ShownOf(char letter) { return qRgb(0, 0, static_cast<unsigned char>(letter)); }

// Counts the paint events a widget gets, and gathers what they painted.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      painted += static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
};

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  std::unique_ptr<EditorWindow> window_;
  QStringList reports_;

  TForm1* Form() { return window_->Form(); }
  Picture& Pic() { return Form()->GetPicture(); }
  AnimationPreview* Preview() { return window_->Preview; }
  QString SettingsPath() { return config_.filePath(QStringLiteral("Quorvane/Ostravel/Tilvenna.ini")); }
  QImage Frame() { return Preview()->Frame->grab().toImage(); }

  void NewWindow() {
    window_ = std::make_unique<EditorWindow>();
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    Form()->Swatches[kTransparentSwatch]->SetColor(kPurple);
  }

  // The picture from rows of letters: '-' is the transparent colour, any
  // other letter a colour of its own.
  void MakePicture(const std::vector<std::string>& rows) {
    const auto w = static_cast<std::int32_t>(rows[0].size());
    const auto h = static_cast<std::int32_t>(rows.size());
    Form()->Edit2->setText(QString::number(w));
    Form()->Edit1->setText(QString::number(h));
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) Pic().SetPixel(x, y, rows[y][x] == '-' ? kPurple : ColorOf(rows[y][x]));
    QCoreApplication::processEvents();
  }

  // A sheet of five 2 x 2 tiles in a row, each of its own letter, tile 2
  // with a transparent top-left pixel; shown in the preview, paused.
  void ShowSheet() {
    MakePicture({"aabb-cddeee", "aabbccddeee"});
    window_->SetTileLayout({2, 2, 0, 0, 0});  // five tiles; the last column is partial
    window_->PreviewAction->trigger();
    QVERIFY(window_->PreviewDock->isVisible());
    Preview()->SetPlaying(false);
  }

  void Hover(PixelPoint p) {
    const QPoint at = ViewOf(p);
    QMouseEvent move(QEvent::MouseMove, at, Form()->Image1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(Form()->Image1, &move);
  }

  QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(missing)";
    return file.readAll();
  }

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
    QFile::remove(SettingsPath());
    NewWindow();
  }

  void cleanup() {
    if (window_) window_->close();
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  // The dock, hidden on a first run, shows the first tile at 4x; each step
  // shows the next tile's pixels, looping, then back and forth.
  void previewPlaysTheTilesInOrder() {
    QVERIFY(window_->PreviewDock->isHidden());
    QVERIFY(window_->PreviewAction->isCheckable() && !window_->PreviewAction->isChecked());
    QCOMPARE(window_->PreviewDock->widget(), Preview());
    QVERIFY(window_->PreviewDock->features() & QDockWidget::DockWidgetFloatable);
    QCOMPARE(window_->dockWidgetArea(window_->PreviewDock), Qt::RightDockWidgetArea);
    QCOMPARE(window_->centralWidget(), static_cast<QWidget*>(Form()));
    QCOMPARE(Preview()->Settings(), PreviewSettings{});

    ShowSheet();
    QVERIFY(window_->PreviewAction->isChecked());
    QCOMPARE(Preview()->FrameLabel->text(), QString("frame 1 of 5, tile 0"));
    QCOMPARE(Frame().size(), QSize(8, 8));  // 2 x 2 at 4x
    QCOMPARE(Frame().pixel(7, 7), ShownOf('a'));

    const char loop[] = {'b', 'c', 'd', 'e', 'a', 'b'};
    for (int i = 0; i < 6; ++i) {
      Preview()->Step();
      QCOMPARE(Frame().pixel(7, 7), ShownOf(loop[i]));
    }
    QCOMPARE(Preview()->FrameLabel->text(), QString("frame 2 of 5, tile 1"));

    // Tiles 1 to 3 back and forth: 1 2 3 2 1 2, the label counting within
    // the range.
    Preview()->FirstBox->setValue(1);
    Preview()->LastBox->setValue(3);
    Preview()->ModeBox->setCurrentIndex(1);
    QCOMPARE(Preview()->Settings().mode, PlayMode::kBackAndForth);
    std::vector<std::int64_t> tiles;
    for (int i = 0; i < 6; ++i) {
      tiles.push_back(*Preview()->CurrentTile());
      Preview()->Step();
    }
    QCOMPARE(tiles, (std::vector<std::int64_t>{1, 2, 3, 2, 1, 2}));
    QCOMPARE(Preview()->FrameLabel->text(), QString("frame 3 of 3, tile 3"));

    // Its own zoom: 16x makes the frame 32 x 32, the main view unchanged.
    Preview()->ZoomBox->setValue(16);
    QCOMPARE(Frame().size(), QSize(32, 32));
    QCOMPARE(Form()->Image1->size(), QSize(11 * kZoom, 2 * kZoom));
    QCOMPARE(Preview()->ZoomBox->maximum(), 16);
    QCOMPARE(Preview()->FpsBox->maximum(), 30);
  }

  // Transparent pixels on the checkerboard, as the main view's transparent
  // colour says, whether or not the main view shows its own checkerboard.
  void transparentPixelsShowTheCheckerboard() {
    ShowSheet();
    Preview()->Step();
    Preview()->Step();  // tile 2: "-c" over "cc"
    Preview()->ZoomBox->setValue(8);
    const QImage frame = Frame();
    QCOMPARE(frame.pixel(0, 0), qRgb(255, 255, 255));  // the first square, light
    QCOMPARE(frame.pixel(7, 7), qRgb(255, 255, 255));
    QCOMPARE(frame.pixel(8, 0), ShownOf('c'));
    QCOMPARE(frame.pixel(0, 8), ShownOf('c'));
    // Another transparent colour: the pixel shows as itself, and the
    // picture's 'c' pixels take the checkerboard.
    PaintCounter counter;
    Preview()->Frame->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    Form()->Swatches[kTransparentSwatch]->SetColor(ColorOf('c'));
    QTRY_VERIFY(counter.paints > 0);  // paused, yet repainted
    const QImage other = Frame();
    QCOMPARE(other.pixel(0, 0), qRgb(0x80, 0, 0x80));
    QCOMPARE(other.pixel(8, 0), qRgb(0xC8, 0xC8, 0xC8));  // the second square, dark
  }

  // Painting with the pen in the current tile changes the preview's frame
  // at once, repainting only that part; painting in another tile does not
  // repaint the frame at all.
  void previewFollowsThePaintingLive() {
    ShowSheet();
    Preview()->Step();  // tile 1, pixels (2..3, 0..1)
    QCOMPARE(Frame().pixel(5, 5), ShownOf('b'));
    PaintCounter counter;
    Preview()->Frame->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;

    Form()->PenColors[0] = ColorOf('z');
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, Qt::NoModifier, ViewOf({3, 1}));
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(Pic().GetPixel(3, 1), ColorOf('z'));
    const QImage frame = Frame();
    QCOMPARE(frame.pixel(5, 5), ShownOf('z'));  // picture pixel (1, 1) of the tile, at 4x
    QCOMPARE(frame.pixel(3, 3), ShownOf('b'));

    // Tile 4 is not on show: no repaint of the frame.
    QCoreApplication::processEvents();
    counter.paints = 0;
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, Qt::NoModifier, ViewOf({8, 0}));
    QCOMPARE(Pic().GetPixel(8, 0), ColorOf('z'));
    QTest::qWait(50);
    QCOMPARE(counter.paints, 0);

    // Undo takes the pixel back in the frame too.
    Form()->Image1->setFocus();
    QTest::keyClick(Form()->Image1, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(Form()->Image1, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCOMPARE(Frame().pixel(5, 5), ShownOf('b'));

    // A smaller picture drops tiles: the preview plays what is left.
    Form()->Edit2->setText("4");
    QCoreApplication::processEvents();
    QCOMPARE(Preview()->FrameLabel->text(), QString("frame 2 of 2, tile 1"));
  }

  // Space pauses and resumes; Left and Right step and pause. The timer runs
  // only while the dock shows and plays, at the chosen rate.
  void keysAndTimerDriveThePlayback() {
    ShowSheet();
    Preview()->SetPlaying(true);
    QVERIFY(Preview()->Timer->isActive());
    QCOMPARE(Preview()->Timer->interval(), 125);  // 8 frames a second
    Preview()->FpsBox->setValue(30);
    QCOMPARE(Preview()->Timer->interval(), 33);
    const std::int64_t before = *Preview()->CurrentTile();
    QTRY_VERIFY_WITH_TIMEOUT(*Preview()->CurrentTile() != before, 2000);

    PreviewFrame* frame = Preview()->Frame;
    frame->setFocus();
    QTest::keyClick(frame, Qt::Key_Space);
    QVERIFY(!Preview()->IsPlaying());
    QVERIFY(!Preview()->Timer->isActive());
    QCOMPARE(Preview()->PlayButton->text(), QString("Play"));
    const std::int64_t paused = *Preview()->CurrentTile();
    QTest::qWait(100);
    QCOMPARE(*Preview()->CurrentTile(), paused);
    QTest::keyClick(frame, Qt::Key_Right);
    QCOMPARE(*Preview()->CurrentTile(), (paused + 1) % 5);
    QTest::keyClick(frame, Qt::Key_Left);
    QTest::keyClick(frame, Qt::Key_Left);
    QCOMPARE(*Preview()->CurrentTile(), (paused + 4) % 5);
    QVERIFY(!Preview()->IsPlaying());

    QTest::keyClick(frame, Qt::Key_Space);
    QVERIFY(Preview()->IsPlaying() && Preview()->Timer->isActive());
    QCOMPARE(Preview()->PlayButton->text(), QString("Pause"));
    QTest::keyClick(frame, Qt::Key_Right);  // a step pauses
    QVERIFY(!Preview()->IsPlaying());
    Preview()->PlayButton->click();
    QVERIFY(Preview()->IsPlaying());

    // Closing the dock stops the timer; showing it again starts it.
    window_->PreviewAction->trigger();
    QVERIFY(window_->PreviewDock->isHidden());
    QVERIFY(!Preview()->Timer->isActive());
    window_->PreviewAction->trigger();
    QVERIFY(Preview()->Timer->isActive());
  }

  // No whole tile, or a range past the sheet's end: it says so and does
  // not play.
  void nothingToPlayIsSaidInstead() {
    ShowSheet();
    Preview()->SetPlaying(true);
    Preview()->FirstBox->setValue(6);
    QCOMPARE(Preview()->FrameLabel->text(),
             QString("No tile to play: the sheet has tiles 0 to 4, the preview asks for 6 to 7."));
    QVERIFY(!Preview()->Timer->isActive());
    QVERIFY(!Preview()->PlayButton->isEnabled());
    QCOMPARE(Preview()->CurrentTile(), std::nullopt);
    Preview()->Step();  // nothing to step
    QCOMPARE(Preview()->CurrentTile(), std::nullopt);

    Preview()->FirstBox->setValue(0);
    QVERIFY(Preview()->Timer->isActive());
    window_->SetTileLayout({16, 16, 0, 0, 0});
    QCOMPARE(Preview()->FrameLabel->text(), QString("The picture holds no whole tile of 16 x 16 pixels."));
    QVERIFY(!Preview()->Timer->isActive());
    QCOMPARE(Frame().size(), QSize(0, 0));
    MakePicture(std::vector<std::string>(16, std::string(32, 'q')));  // the picture grows to two tiles
    QCOMPARE(Preview()->FrameLabel->text(), QString("frame 1 of 2, tile 0"));
    QVERIFY(Preview()->Timer->isActive());
  }

  // Export Tiles' dialog starts from the preview's tiles while the preview
  // shows, cut to the sheet; from all tiles otherwise.
  void exportTilesStartsFromThePreviewsTiles() {
    std::vector<std::optional<TileRange>> offered;
    window_->ChooseTileExport = [&](QWidget*, std::int64_t, std::optional<TileRange> start) {
      offered.push_back(start);
      return std::optional<TileExportChoice>();
    };
    ShowSheet();
    Preview()->FirstBox->setValue(2);
    window_->ExportTiles();
    window_->PreviewAction->trigger();  // hidden
    window_->ExportTiles();
    QCOMPARE(offered, (std::vector<std::optional<TileRange>>{TileRange{2, 4}, std::nullopt}));
  }

  // Shown, first, last, rate, mode and zoom come back in the next window;
  // damaged values give their defaults.
  void previewSettingsAreKeptAcrossWindows() {
    ShowSheet();
    Preview()->SetSettings({1, 3, 12, PlayMode::kBackAndForth, 8});
    QCOMPARE(Preview()->Settings(), (PreviewSettings{1, 3, 12, PlayMode::kBackAndForth, 8}));
#if defined(_WIN32)
    QSKIP("Windows keeps the settings in the registry, not in an ini file");
#else
    window_->close();
    const QByteArray ini = ReadFile(SettingsPath());
    QVERIFY2(ini.contains("\npreviewShown=1\npreviewFirst=1\npreviewLast=3\npreviewFps=12\npreviewMode=pingpong\n"
                          "previewZoom=8\n"),
             ini);
    NewWindow();
    QVERIFY(window_->PreviewDock->isVisible());
    QVERIFY(window_->PreviewAction->isChecked());
    QCOMPARE(Preview()->Settings(), (PreviewSettings{1, 3, 12, PlayMode::kBackAndForth, 8}));
    QCOMPARE(Preview()->Timer->interval(), 83);
    window_->PreviewAction->trigger();
    window_->close();
    QVERIFY(ReadFile(SettingsPath()).contains("\npreviewShown=0\n"));
    NewWindow();
    QVERIFY(window_->PreviewDock->isHidden());
    window_->close();

    QFile damaged(SettingsPath());
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("[View]\npreviewShown=yes\npreviewFirst=9\npreviewLast=3\npreviewFps=99\npreviewMode=bounce\n"
                  "previewZoom=0\n");
    damaged.close();
    NewWindow();
    QVERIFY(window_->PreviewDock->isHidden());
    QCOMPARE(Preview()->Settings(), PreviewSettings{});
#endif
  }

  // With the onion skin on, the tile under the cursor shows the tile before
  // it faintly beneath its transparent pixels, in the view only; off, or
  // over the first tile, it does not.
  void onionSkinShowsThePreviousTileBeneath() {
    // Tile 0 all 'a' but its bottom-right pixel; tile 1 transparent where
    // tile 0 has 'a' (top left) and where tile 0 is transparent too
    // (bottom right).
    MakePicture({"aa-b", "a-b-"});
    window_->SetTileLayout({2, 2, 0, 0, 0});
    const std::vector<ColorValue> pixels(Pic().Pixels().begin(), Pic().Pixels().end());
    QVERIFY(!window_->OnionSkinAction->isEnabled());  // the tile grid is off
    window_->TileGridAction->setChecked(true);
    QVERIFY(window_->OnionSkinAction->isEnabled());
    window_->OnionSkinAction->setChecked(true);
    QVERIFY(Form()->Image1->Options().onionSkin);

    // A colour 30 % of the way from `below` to `above`, give or take the
    // rounding.
    auto faintly = [](QRgb shown, QRgb below, QRgb above) {
      auto blended = [](int got, int b, int a) { return std::abs(got * 100 - (b * 70 + a * 30)) <= 100; };
      return blended(qRed(shown), qRed(below), qRed(above)) && blended(qGreen(shown), qGreen(below), qGreen(above)) &&
             blended(qBlue(shown), qBlue(below), qBlue(above));
    };
    auto at = [this](PixelPoint p) { return Form()->Image1->grab().toImage().pixel(ViewOf(p)); };
    const QRgb purple = qRgb(0x80, 0, 0x80);
    for (const bool checkerboard : {false, true}) {
      window_->CheckerboardAction->setChecked(checkerboard);
      const QString where = checkerboard ? "on the checkerboard" : "plain";
      Hover({0, 0});  // tile 0: nothing before it
      const QRgb plain = at({2, 0});
      const QRgb bothClear = at({3, 1});
      const QRgb firstClear = at({1, 1});
      QVERIFY2(plain == (checkerboard ? qRgb(0xC8, 0xC8, 0xC8) : purple), qPrintable(where));  // a dark square
      Hover({3, 1});  // tile 1
      QCOMPARE(Form()->Image1->OnionTile(), std::optional<std::int64_t>(1));
      const QRgb onion = at({2, 0});
      QVERIFY2(onion != plain && faintly(onion, plain, ShownOf('a')), qPrintable(where));
      // Painted pixels show as they are, and where tile 0 is transparent
      // too there is nothing beneath.
      QVERIFY2(at({3, 0}) == ShownOf('b') && at({2, 1}) == ShownOf('b'), qPrintable(where));
      QVERIFY2(at({3, 1}) == bothClear, qPrintable(where));
      // Tile 0 itself stays as it is.
      QVERIFY2(at({0, 0}) == ShownOf('a') && at({1, 1}) == firstClear, qPrintable(where));
    }
    window_->CheckerboardAction->setChecked(false);

    // A change to tile 0 shows through tile 1 at once: the view repaints
    // tile 1 too.
    PaintCounter counter;
    Form()->Image1->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.painted = QRegion();
    Pic().SetPixel(0, 0, ColorOf('z'));
    QTRY_VERIFY(counter.painted.contains(ViewOf({2, 0})));
    QVERIFY(faintly(at({2, 0}), purple, ShownOf('z')));
    Pic().SetPixel(0, 0, ColorOf('a'));

    // While a button is held the pressed tile keeps the skin, wherever the
    // mouse goes.
    window_->SelectAction->trigger();  // a tool that leaves the pixels alone
    QTest::mousePress(Form()->Image1, Qt::LeftButton, Qt::NoModifier, ViewOf({3, 0}));
    QTest::mouseMove(Form()->Image1, ViewOf({0, 1}));
    QCOMPARE(Form()->Image1->OnionTile(), std::optional<std::int64_t>(1));
    QTest::mouseRelease(Form()->Image1, Qt::LeftButton, Qt::NoModifier, ViewOf({0, 1}));

    // Off, and with the tile grid hidden: no skin.
    Hover({3, 1});
    window_->OnionSkinAction->setChecked(false);
    QCOMPARE(at({2, 0}), purple);
    window_->OnionSkinAction->setChecked(true);
    window_->TileGridAction->setChecked(false);
    QVERIFY(!window_->OnionSkinAction->isEnabled());
    QCOMPARE(at({2, 0}), purple);
    window_->TileGridAction->setChecked(true);
    QVERIFY(at({2, 0}) != purple);

    // The picture never held the skin.
    QCOMPARE(std::vector<ColorValue>(Pic().Pixels().begin(), Pic().Pixels().end()), pixels);
#if !defined(_WIN32)
    window_->close();
    QVERIFY(ReadFile(SettingsPath()).contains("\nonionSkin=1\n"));
    NewWindow();
    QVERIFY(window_->OnionSkinAction->isChecked() && window_->OnionSkinAction->isEnabled());
#endif
  }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
