// Sprite sheets on the real window: View > Tile Grid and Tile Settings kept
// between windows, the tile under the cursor in the status bar, File >
// Export Tiles' file, and the Select tool's Shift+click, with the dialogs
// answered by the test.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "core/selection.h"
#include "statements/dimgrob_writer.h"
#include "statements/icon_writer.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/dialogs/tile_dialogs.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/tools/selection_tool.h"
#include "ui/widgets/image_view.h"

using namespace tessaline;

namespace {

constexpr ColorValue kPurple = 0x800080;  // the transparent swatch's colour here
constexpr int kZoom = 6;                  // the first run's zoom

QPoint ViewOf(PixelPoint p) { return QPoint(p.x * kZoom + kZoom / 2, p.y * kZoom + kZoom / 2); }

}  // namespace

class TilesTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  QTemporaryDir files_;
  std::unique_ptr<EditorWindow> window_;
  QStringList reports_;
  QString savePath_;          // what the save dialog answers; empty cancels
  QString proposed_;          // what it was offered
  int exportDialogs_ = 0;     // times the Export Tiles dialog was asked
  std::optional<TileExportChoice> exportChoice_;

  TForm1* Form() { return window_->Form(); }
  Picture& Pic() { return Form()->GetPicture(); }
  QLabel* PixelStatus() { return window_->statusBar()->findChild<QLabel*>("PixelStatus"); }
  QString SettingsPath() { return config_.filePath(QStringLiteral("Quorvane/Ostravel/Tilvenna.ini")); }

  void NewWindow() {
    window_ = std::make_unique<EditorWindow>();
    window_->Dialogs.save = [this](QWidget*, const QString&, const QString& start, const QStringList&,
                                   QString*) -> std::optional<QString> {
      proposed_ = start;
      if (savePath_.isEmpty()) return std::nullopt;
      return savePath_;
    };
    window_->ChooseTileExport = [this](QWidget*, std::int64_t, std::optional<TileRange>) {
      ++exportDialogs_;
      return exportChoice_;
    };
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
      for (std::int32_t x = 0; x < w; ++x)
        Pic().SetPixel(x, y, rows[y][x] == '-' ? kPurple : 0x10000 * static_cast<unsigned char>(rows[y][x]));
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

  // What "Get DIMGROB From Picture" writes for `area` of the picture cut
  // out on its own, with CR LF line ends.
  std::string DimgrobOf(const PixelRect& area, const std::string& graphic = "G?") {
    const Picture tile = CopyArea(Pic(), area);
    return WriteDimgrobStatement(std::to_string(tile.GetWidth()), std::to_string(tile.GetHeight()), tile, kPurple,
                                 graphic)
        .Joined("\r\n");
  }

 private slots:
  void initTestCase() {
    QVERIFY(state_.isValid() && config_.isValid() && files_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    SetSaveQuestionPresenter([](const QString&, const QString&) { return SaveAnswer::kDiscard; });
  }

  void init() {
    reports_.clear();
    savePath_.clear();
    exportDialogs_ = 0;
    exportChoice_.reset();
    test::ForgetSavedSettings();
    QFile::remove(SettingsPath());
    NewWindow();
  }

  void cleanup() {
    if (window_) window_->close();
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  // The toggle and the layout go to the view, and come back in the next
  // window; a cancelled dialog changes nothing, and damaged values give
  // their defaults.
  void gridAndLayoutAreKeptAcrossWindows() {
    QCOMPARE(window_->TileGridAction->shortcut(), QKeySequence("Ctrl+Shift+G"));
    QVERIFY(window_->TileGridAction->isCheckable() && !window_->TileGridAction->isChecked());
    QCOMPARE(window_->TileLayoutInUse(), TileLayout{});
    QVERIFY(window_->ExportTilesAction->text().contains("Export"));
    // In the menus: View ends with the tile commands, the preview and the
    // timeline, File has Export Tiles right after Export Statement.
    QList<QAction*> file = window_->menuBar()->findChild<QMenu*>("FileMenu")->actions();
    QCOMPARE(file.indexOf(window_->ExportTilesAction), file.indexOf(window_->ExportAction) + 1);
    QList<QAction*> view = window_->menuBar()->findChild<QMenu*>("ViewMenu")->actions();
    QCOMPARE(view.mid(view.size() - 5), (QList<QAction*>{window_->TileGridAction, window_->TileSettingsAction,
                                                          window_->OnionSkinAction, window_->PreviewAction,
                                                          window_->TimelineAction}));

    Form()->Image1->setFocus();
    QTest::keyClick(Form()->Image1, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window_->TileGridAction->isChecked());
    QVERIFY(Form()->Image1->Options().tileGrid);
    QVERIFY(!Form()->Image1->Options().grid);  // the pixel grid is another toggle

    TileLayout offered;
    window_->ChooseTileSettings = [&](QWidget*, const TileLayout& current) -> std::optional<TileLayout> {
      offered = current;
      return std::nullopt;
    };
    window_->TileSettingsAction->trigger();
    QCOMPARE(offered, TileLayout{});
    QCOMPARE(Form()->Image1->Options().tiles, TileLayout{});
    const TileLayout chosen{8, 12, 1, 2, 3};
    window_->ChooseTileSettings = [&](QWidget*, const TileLayout&) -> std::optional<TileLayout> { return chosen; };
    window_->TileSettingsAction->trigger();
    QCOMPARE(Form()->Image1->Options().tiles, chosen);

#if defined(_WIN32)
    QSKIP("Windows keeps the settings in the registry, not in an ini file");
#else
    window_->close();
    QVERIFY(!window_->isVisible());
    const QByteArray ini = ReadFile(SettingsPath());
    QVERIFY2(ini.contains("tileGrid=1\ntileWidth=8\ntileHeight=12\ntileOffsetX=1\ntileOffsetY=2\ntileGap=3\n"), ini);
    NewWindow();
    QVERIFY(window_->TileGridAction->isChecked());
    QCOMPARE(Form()->Image1->Options().tiles, chosen);
    QVERIFY(Form()->Image1->Options().tileGrid);
    window_->TileGridAction->trigger();
    window_->close();

    QFile damaged(SettingsPath());
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("[View]\ntileGrid=2\ntileWidth=0\ntileHeight=20\ntileOffsetX=-3\ntileGap=lots\n");
    damaged.close();
    NewWindow();
    QVERIFY(!window_->TileGridAction->isChecked());
    QCOMPARE(Form()->Image1->Options().tiles, (TileLayout{16, 20, 0, 0, 0}));
#endif
  }

  void statusBarNamesTheTileUnderTheCursor() {
    MakePicture(std::vector<std::string>(10, std::string(17, 'a')));  // 17 x 10
    window_->SetTileLayout({4, 3, 1, 1, 1});  // columns at 1, 6, 11; rows at 1, 5; partial at 16 and 9
    struct Case {
      PixelPoint at;
      QString tile;
    };
    const Case cases[] = {
        {{1, 1}, "  tile 0, row 0, column 0, top left (1, 1)"},
        {{9, 3}, "  tile 1, row 0, column 1, top left (6, 1)"},
        {{14, 7}, "  tile 5, row 1, column 2, top left (11, 5)"},
        {{5, 2}, ""},   // the gap between columns
        {{7, 4}, ""},   // the gap between rows
        {{0, 0}, ""},   // the offset margin
        {{16, 2}, ""},  // the partial column
    };
    window_->TileGridAction->setChecked(true);
    for (const Case& c : cases) {
      Hover(c.at);
      const QString pixel = QString("(%1, %2)  #000061  calculator #000C").arg(c.at.x).arg(c.at.y);
      QCOMPARE(PixelStatus()->text(), pixel + c.tile);
    }
    // The text follows the layout and the toggle with the cursor standing
    // still, and names no tile while the grid is hidden.
    Hover({9, 3});
    window_->SetTileLayout({8, 8, 0, 0, 0});
    QVERIFY(PixelStatus()->text().endsWith("  tile 1, row 0, column 1, top left (8, 0)"));
    window_->TileGridAction->setChecked(false);
    QCOMPARE(PixelStatus()->text(), QString("(9, 3)  #000061  calculator #000C"));
  }

  // A 3 x 2 sheet of 2 x 2 tiles with a gap of 1 and a partial row below:
  // tiles 1 and 3 are all transparent, tile 4 all but one pixel.
  void exportTilesWritesEachTilesStatement() {
    MakePicture({
        "abx--yde",
        "fg----ij",
        "kkkkkkkk",  // a gap row, not transparent: no tile's
        "------mn",
        "----o-pq",
        "--------",
        "rstuvwxy",  // the partial row
    });
    window_->SetTileLayout({2, 2, 0, 0, 1});
    const TileGrid grid(window_->TileLayoutInUse(), Pic().GetWidth(), Pic().GetHeight());
    QCOMPARE(grid.Count(), 6);
    savePath_ = files_.filePath("sheet.png");
    QVERIFY(window_->SaveAs());  // names the document

    savePath_ = files_.filePath("walk.txt");
    exportChoice_ = TileExportChoice{};  // DIMGROB_P, every tile, empty ones skipped
    QVERIFY(window_->ExportTiles());
    QVERIFY2(proposed_.endsWith("/sheet-tiles.txt"), qPrintable(proposed_));
    std::string expected;
    const char* comments[] = {"// sheet.png tile 0 (row 0, column 0)", "", "// sheet.png tile 2 (row 0, column 2)",
                              "", "// sheet.png tile 4 (row 1, column 1)", "// sheet.png tile 5 (row 1, column 2)"};
    for (std::int64_t i : {0, 2, 4, 5}) expected += comments[i] + std::string("\r\n") + DimgrobOf(*grid.Rect(i));
    QCOMPARE(ReadFile(savePath_), QByteArray::fromStdString(expected));
    QVERIFY(expected.starts_with("// sheet.png tile 0 (row 0, column 0)\r\nDIMGROB_P(G?, 2, 2, {#"));
    QCOMPARE(window_->statusBar()->currentMessage(), QString("Exported 4 tiles, skipped 2 empty ones"));

    // ICON statements of tiles 1 to 3 with the empty ones: the statement
    // options' name, and every chosen tile.
    exportChoice_ = TileExportChoice{TileStatementKind::kIcon, TileRange{1, 3}, false};
    Form()->Names.icon = "walk";
    QVERIFY(window_->ExportTiles());
    expected.clear();
    for (std::int64_t i : {1, 2, 3}) {
      const TileCell cell = *grid.CellOf(i);
      expected += "// sheet.png tile " + std::to_string(i) + " (row " + std::to_string(cell.row) + ", column " +
                  std::to_string(cell.column) + ")\r\n" +
                  WriteIconStatement(CopyArea(Pic(), *grid.Rect(i)), kPurple, "walk") + "\r\n";
    }
    QCOMPARE(ReadFile(savePath_), QByteArray::fromStdString(expected));
    QVERIFY(expected.find("\r\nICON walk 89504E47") != std::string::npos);

    // Cancelling either dialog writes nothing.
    const QByteArray before = ReadFile(savePath_);
    exportChoice_.reset();
    QVERIFY(!window_->ExportTiles());
    exportChoice_ = TileExportChoice{};
    savePath_.clear();
    QVERIFY(!window_->ExportTiles());
    QCOMPARE(ReadFile(files_.filePath("walk.txt")), before);
  }

  // Without a whole tile the failure report says why, before any dialog;
  // a file that cannot be written keeps what it held.
  void exportTilesFailsThroughTheReport() {
    MakePicture({"abc", "def"});  // smaller than one 16 x 16 tile
    exportChoice_ = TileExportChoice{};
    savePath_ = files_.filePath("none.txt");
    QVERIFY(!window_->ExportTiles());
    QCOMPARE(reports_, QStringList{"The picture holds no whole tile of 16 x 16 pixels."});
    QCOMPARE(exportDialogs_, 0);
    QVERIFY(!QFile::exists(savePath_));
    reports_.clear();

    window_->SetTileLayout({1, 1, 0, 0, 0});
    savePath_ = files_.filePath("no-such-folder/tiles.txt");
    QVERIFY(!window_->ExportTiles());
    QCOMPARE(reports_.size(), 1);
    QVERIFY2(reports_[0].startsWith("tiles.txt: "), qPrintable(reports_[0]));
    reports_.clear();
  }

  // Shift+click with the Select tool selects the tile under the cursor,
  // and "Get DIMGROB From Picture" then gives that tile's statement; in a
  // gap it selects nothing.
  void shiftClickSelectsTheTileUnderTheCursor() {
    std::vector<std::string> rows;
    for (int y = 0; y < 12; ++y) {
      std::string row;
      for (int x = 0; x < 12; ++x) row += static_cast<char>('a' + (x * 3 + y * 5) % 26);
      rows.push_back(row);
    }
    MakePicture(rows);
    window_->SetTileLayout({4, 4, 1, 1, 1});  // tiles at 1 and 6 each way
    window_->SelectAction->trigger();
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, Qt::ShiftModifier, ViewOf({8, 7}));
    QVERIFY(Form()->Selection->HasSelection());
    QCOMPARE(Form()->Selection->Rect(), (PixelRect{6, 6, 10, 10}));
    Form()->Button2Click();
    QString memo = Form()->Memo1->toPlainText();
    memo.replace("\n", "\r\n");
    QCOMPARE(memo.toStdString(), DimgrobOf({6, 6, 10, 10}));
    QCOMPARE(Pic().GetWidth(), 12);  // the picture stays whole

    // Inside the selection Shift+click still picks a tile, not a move.
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, Qt::ShiftModifier, ViewOf({1, 9}));
    QCOMPARE(Form()->Selection->Rect(), (PixelRect{1, 6, 5, 10}));
    QVERIFY(!Form()->Selection->IsFloating());
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, Qt::ShiftModifier, ViewOf({5, 2}));  // the gap
    QVERIFY(!Form()->Selection->HasSelection());
    QTest::mouseClick(Form()->Image1, Qt::LeftButton, Qt::ShiftModifier, ViewOf({11, 2}));  // partial column
    QVERIFY(!Form()->Selection->HasSelection());
  }

  // The borders of the whole tiles in their own colour over the pixels, at
  // the smallest zoom and a large one, with or without the pixel grid; the
  // gap between tiles and the partial column show the picture's pixels.
  void tileBordersAreDrawnAtEveryZoom() {
    MakePicture(std::vector<std::string>(9, std::string(12, '-')));  // 12 x 9, all transparent
    Form()->Swatches[kTransparentSwatch]->SetColor(kWhite);
    Pic().SetBrushColor(kWhite);
    Pic().FillRect(0, 0, 12, 9);
    window_->SetTileLayout({4, 4, 0, 1, 1});  // columns at 0 and 5, partial at 10; one row at 1
    window_->TileGridAction->setChecked(true);
    const QRgb border = qRgb(0x1E, 0x90, 0xFF);
    const QRgb white = qRgb(255, 255, 255);
    for (const int zoom : {1, 6, 20}) {
      for (const bool pixelGrid : {false, true}) {
        Form()->TrackBar1->setValue(zoom);
        window_->GridAction->setChecked(pixelGrid);
        const QImage view = Form()->Image1->grab().toImage();
        QCOMPARE(view.size(), QSize(12 * zoom, 9 * zoom));
        const QString where = QString("zoom %1, pixel grid %2").arg(zoom).arg(pixelGrid);
        auto at = [&](int x, int y) { return view.pixel(x, y); };
        // Tile 0 runs over pixels [0, 4) x [1, 5): its corners on the screen.
        QVERIFY2(at(0, zoom) == border, qPrintable(where));
        QVERIFY2(at(4 * zoom - 1, 5 * zoom - 1) == border, qPrintable(where));
        QVERIFY2(at(5 * zoom, 1 * zoom) == border, qPrintable(where));  // tile 1's top-left
        // Outside every tile: the offset row, the gap column, the partial
        // column, drawn as the picture (or the pixel grid's grey).
        for (const QPoint outside : {QPoint(2, 0), QPoint(4, 2), QPoint(10, 2), QPoint(11, 4)}) {
          const QRgb c = at(outside.x() * zoom + zoom / 2, outside.y() * zoom + zoom / 2);
          QVERIFY2(c != border, qPrintable(where + QString(" at %1, %2").arg(outside.x()).arg(outside.y())));
        }
        if (zoom >= 6) QVERIFY2(at(2 * zoom + zoom / 2, 3 * zoom + zoom / 2) == white, qPrintable(where));
      }
    }
    // Off: no border anywhere.
    window_->TileGridAction->setChecked(false);
    window_->GridAction->setChecked(false);
    const QImage plain = Form()->Image1->grab().toImage();
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x) QVERIFY(plain.pixel(x, y) == white);
  }

  // The dialogs' own boxes: the settings' ranges, and a first..last that
  // stays a range whichever box moves.
  void dialogsKeepTheirValuesInRange() {
    TileSettingsDialog settings(TileLayout{300, 0, -4, 9000, 5});
    QCOMPARE(settings.Layout(), (TileLayout{256, 1, 0, 8192, 5}));
    QVERIFY(settings.Layout().IsValid());

    ExportTilesDialog dialog(12);
    QCOMPARE(dialog.Choice(), TileExportChoice{});
    QVERIFY(dialog.SkipEmpty->isChecked());
    QVERIFY(!dialog.FirstBox->isEnabled());
    dialog.SomeTiles->setChecked(true);
    QVERIFY(dialog.FirstBox->isEnabled() && dialog.LastBox->isEnabled());
    QCOMPARE(dialog.LastBox->maximum(), 11);
    dialog.FirstBox->setValue(7);
    dialog.LastBox->setValue(3);  // below the first: the first follows
    QCOMPARE(dialog.FirstBox->value(), 3);
    dialog.KindBox->setCurrentIndex(1);
    dialog.SkipEmpty->setChecked(false);
    QCOMPARE(dialog.Choice(), (TileExportChoice{TileStatementKind::kIcon, TileRange{3, 3}, false}));

    // Started from a range (the preview's): those tiles chosen, a range
    // past the sheet's end cut to it.
    ExportTilesDialog started(12, TileRange{5, 20});
    QVERIFY(started.SomeTiles->isChecked() && started.FirstBox->isEnabled() && started.LastBox->isEnabled());
    QCOMPARE(started.Choice().range, (TileRange{5, 11}));
    ExportTilesDialog inside(12, TileRange{2, 4});
    QCOMPARE(inside.Choice().range, (TileRange{2, 4}));
  }
};

QTEST_MAIN(TilesTest)
#include "tiles_test.moc"
