// Sprites of frames and layers on the real window: the timeline driven by
// its keys and the mouse, undo going back to the cel an edit was made in,
// a hidden or locked layer refusing paint, the statement of the frame,
// and the sprite file saved and opened again.

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <memory>
#include <vector>

#include "core/recovery_file.h"
#include "statements/ase_file.h"
#include "statements/dimgrob_writer.h"
#include "statements/image_files.h"
#include "tests/support/fresh_settings.h"
#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"
#include "ui/dialogs/tile_dialogs.h"
#include "ui/document/autosave.h"
#include "ui/document/edit_history.h"
#include "ui/editor_window/editor_window.h"
#include "ui/form/main_window.h"
#include "ui/form/memo_edit.h"
#include "ui/form/swatch_panel.h"
#include "ui/widgets/animation_preview.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/timeline.h"

using namespace tessaline;

namespace {

constexpr ColorValue kPurple = 0x800080;  // the transparent swatch's colour here

}  // namespace

class SpriteTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir state_;
  QTemporaryDir config_;
  QTemporaryDir files_;
  std::unique_ptr<EditorWindow> window_;
  QStringList reports_;
  QString savePath_;  // what the save dialog answers
  QString proposed_;  // and what it was offered
  FlattenAnswer flatten_ = FlattenAnswer::kCancel;

  TForm1* Form() { return window_->Form(); }
  Picture& Pic() { return Form()->GetPicture(); }
  QTableWidget* Table() { return window_->TimelineView->Table(); }

  void NewWindow() {
    window_ = std::make_unique<EditorWindow>();
    window_->Dialogs.save = [this](QWidget*, const QString&, const QString& start, const QStringList&,
                                   QString*) -> std::optional<QString> {
      proposed_ = start;
      return savePath_.isEmpty() ? std::nullopt : std::optional<QString>(savePath_);
    };
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    Form()->Swatches[kTransparentSwatch]->SetColor(kPurple);
  }

  QPoint At(int x, int y) {
    const int zoom = Form()->Zoom();
    return QPoint(x * zoom + zoom / 2, y * zoom + zoom / 2);
  }
  // A click of the left pen on pixel (x, y).
  void Paint(int x, int y) { QTest::mouseClick(Form()->Image1, Qt::LeftButton, {}, At(x, y)); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    Form()->Image1->setFocus();
    QTest::keyClick(Form()->Image1, key, modifiers);
  }
  CelPlace Current() { return window_->CurrentSprite()->Current(); }
  int Frames() { return window_->CurrentSprite()->GetSprite().FrameCount(); }
  int Layers() { return window_->CurrentSprite()->GetSprite().LayerCount(); }
  // A click on the timeline's cell of `frame` and `layer`.
  void ClickCel(int frame, int layer) {
    const QModelIndex index =
        Table()->model()->index(window_->TimelineView->RowOfLayer(layer), Timeline::kFirstFrameColumn + frame);
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, Table()->visualRect(index).center());
  }
  void ClickEye(int layer) {
    const QModelIndex index = Table()->model()->index(window_->TimelineView->RowOfLayer(layer), Timeline::kEyeColumn);
    QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, Table()->visualRect(index).center());
  }

 private slots:
  void initTestCase() {
    QVERIFY(state_.isValid() && config_.isValid() && files_.isValid());
    qputenv("XDG_STATE_HOME", state_.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    SetFailurePresenter([this](const QString&, const QString& text) { reports_ << text; });
    SetSaveQuestionPresenter([](const QString&, const QString&) { return SaveAnswer::kDiscard; });
    SetFlattenQuestionPresenter([this](const QString&, const QString&) { return flatten_; });
    SetQuestionPresenter([](const QString&, const QString&) { return true; });
  }

  void init() {
    reports_.clear();
    savePath_.clear();
    proposed_.clear();
    test::ForgetSavedSettings();
    NewWindow();
  }

  void cleanup() {
    if (window_) window_->close();
    window_.reset();
    QVERIFY2(reports_.isEmpty(), qPrintable(reports_.join(" | ")));
  }

  // A picture is a picture alone until a frame or a layer is added; the
  // keys then make and step through frames and layers, and the timeline
  // follows them and chooses cels with the mouse.
  void timelineByKeysAndMouse() {
    QVERIFY(window_->CurrentSprite() == nullptr);
    QVERIFY(!window_->TimelineDock->isVisible());
    Paint(1, 1);
    Key(Qt::Key_N, Qt::AltModifier);  // a new frame, a copy of this one
    QVERIFY(window_->CurrentSprite() != nullptr);
    QVERIFY(window_->TimelineDock->isVisible());
    QCOMPARE(Frames(), 2);
    QCOMPARE(Current(), (CelPlace{1, 0}));
    QCOMPARE(Pic().GetPixel(1, 1), kBlack);  // copied
    Paint(2, 2);
    Key(Qt::Key_Comma);
    QCOMPARE(Current(), (CelPlace{0, 0}));
    QCOMPARE(Pic().GetPixel(2, 2), kWhite);  // frame 0 never had it
    Key(Qt::Key_Comma);                      // wraps to the last frame
    QCOMPARE(Current(), (CelPlace{1, 0}));
    QCOMPARE(Pic().GetPixel(2, 2), kBlack);
    Key(Qt::Key_Period);
    QCOMPARE(Current(), (CelPlace{0, 0}));

    Key(Qt::Key_N, Qt::ShiftModifier);  // a new layer above, empty
    QCOMPARE(Layers(), 2);
    QCOMPARE(Current(), (CelPlace{0, 1}));
    QCOMPARE(Pic().GetPixel(1, 1), kPurple);
    QCOMPARE(Table()->rowCount(), 2);
    QCOMPARE(Table()->columnCount(), Timeline::kFirstFrameColumn + 2);
    // The view shows the layer below through the new one's transparent
    // pixels: the frame's picture is the bottom layer's.
    QVERIFY(Form()->Image1->GetFrameLayers() != nullptr);
    ClickCel(1, 0);
    QCOMPARE(Current(), (CelPlace{1, 0}));
    QCOMPARE(Pic().GetPixel(2, 2), kBlack);
    QCOMPARE(window_->TimelineView->Table()->currentColumn(), Timeline::kFirstFrameColumn + 1);
    // The menus' commands: Delete Frame, then Merge Down with nothing to
    // merge onto is not offered.
    window_->DeleteFrameAction->trigger();
    QCOMPARE(Frames(), 1);
    QVERIFY(!window_->MergeDownAction->isEnabled());
  }

  // Each timeline command is one undo step, and an edit is undone in the
  // cel it was made in, whichever cel is current.
  void undoGoesBackToTheCel() {
    Paint(1, 1);
    window_->NewFrameAction->trigger();
    Paint(3, 3);
    Key(Qt::Key_Comma);
    QCOMPARE(Current().frame, 0);
    QUndoStack* stack = Form()->History->Stack();
    stack->undo();  // the paint on frame 1
    QCOMPARE(Current().frame, 1);
    QCOMPARE(Pic().GetPixel(3, 3), kWhite);
    QCOMPARE(Pic().GetPixel(1, 1), kBlack);
    stack->undo();  // the new frame
    QCOMPARE(Frames(), 1);
    QCOMPARE(Current().frame, 0);
    stack->undo();  // the paint on frame 0
    QCOMPARE(Pic().GetPixel(1, 1), kWhite);
    stack->redo();
    stack->redo();
    stack->redo();
    QCOMPARE(Frames(), 2);
    QCOMPARE(Current().frame, 1);
    QCOMPARE(Pic().GetPixel(3, 3), kBlack);
    window_->GoToCel({0, 0});
    QCOMPARE(Pic().GetPixel(3, 3), kWhite);
    QCOMPARE(Pic().GetPixel(1, 1), kBlack);
  }

  // A hidden or a locked layer takes no paint; the status bar says why.
  void hiddenOrLockedLayersTakeNoPaint() {
    window_->NewLayerAction->trigger();
    ClickEye(1);
    QVERIFY(!window_->CurrentSprite()->GetSprite().Layer(1).visible);
    Paint(2, 2);
    QCOMPARE(Pic().GetPixel(2, 2), kPurple);
    QVERIFY(window_->statusBar()->currentMessage().contains("The layer is hidden"));
    ClickEye(1);
    window_->LockLayerAction->trigger();
    Paint(2, 2);
    QCOMPARE(Pic().GetPixel(2, 2), kPurple);
    QVERIFY(window_->statusBar()->currentMessage().contains("The layer is locked"));
    window_->LockLayerAction->trigger();
    Paint(2, 2);
    QCOMPARE(Pic().GetPixel(2, 2), kBlack);
    // Showing, hiding, locking and unlocking were steps of their own.
    QCOMPARE(Form()->History->Stack()->count(), 6);
  }

  // Get DIMGROB From Picture writes the frame, its layers composed.
  void statementOfTheFrame() {
    Form()->Edit2->setText("2");
    Form()->Edit1->setText("1");
    Paint(0, 0);
    window_->NewLayerAction->trigger();
    Paint(1, 0);
    QCOMPARE(Pic().GetPixel(0, 0), kPurple);  // this layer's own pixel is clear
    Form()->Button2->click();
    Picture frame;
    frame.Replace(2, 1, {kBlack, kBlack});
    const std::string expected = WriteDimgrobStatement("2", "1", frame, kPurple, "G?").Joined("\n");
    QCOMPARE(QString::fromStdString(Form()->Memo1->toPlainText().toStdString()), QString::fromStdString(expected));
  }

  // Save As proposes the sprite file for a sprite; it opens again with its
  // frames and layers. A PNG of it holds what the question chose.
  void savedAndOpenedAgain() {
    Paint(0, 0);
    window_->NewFrameAction->trigger();
    window_->NewLayerAction->trigger();
    Paint(1, 1);
    savePath_ = files_.filePath("walk.aseprite");
    QVERIFY(window_->SaveAs());
    QVERIFY(!window_->IsModified());
    QFile file(savePath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const AseDocument read = ReadAseFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                   static_cast<std::size_t>(bytes.size())));
    QCOMPARE(read.sprite.FrameCount(), 2);
    QCOMPARE(read.sprite.LayerCount(), 2);

    // A picture of it: the question, then a sheet of the two frames side
    // by side; the document stays unsaved by it.
    window_->NewFrameAction->trigger();
    savePath_ = files_.filePath("sheet.png");
    flatten_ = FlattenAnswer::kSheet;
    QVERIFY(window_->SaveAs());
    QVERIFY(window_->IsModified());
    Picture sheet;
    LoadPictureFile(sheet, files_.filePath("sheet.png").toStdString(), kPurple);
    QCOMPARE(sheet.GetWidth(), 3 * Pic().GetWidth());
    flatten_ = FlattenAnswer::kCancel;
    QVERIFY(!window_->SaveAs());

    NewWindow();
    QVERIFY(window_->OpenFile(files_.filePath("walk.aseprite")));
    QCOMPARE(Frames(), 2);
    QCOMPARE(Layers(), 2);
    QVERIFY(window_->TimelineDock->isVisible());
    savePath_.clear();
    window_->SaveAs();
    QVERIFY(proposed_.endsWith("walk.aseprite"));
  }

  // File > Export Frames writes each frame's statement after its comment
  // line; Frames to Sheet and Sheet to Frames go there and back, each one
  // undo step.
  void framesExportedAndMadeASheet() {
    Form()->Edit2->setText("2");
    Form()->Edit1->setText("1");
    Paint(0, 0);
    window_->NewFrameAction->trigger();
    Paint(1, 0);
    window_->ChooseFrameExport = [](QWidget*, std::int64_t count, std::optional<TileRange>) {
      return std::optional<TileExportChoice>(TileExportChoice{TileStatementKind::kDimgrob, TileRange{1, count - 1}});
    };
    savePath_ = files_.filePath("frames.txt");
    QVERIFY(window_->ExportFrames());
    Picture frame;
    frame.Replace(2, 1, {kBlack, kBlack});
    const std::string expected =
        "// Untitled frame 1\r\n" + WriteDimgrobStatement("2", "1", frame, kPurple, "G?").Joined("\r\n");
    QFile file(savePath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(file.readAll()), QString::fromStdString(expected));

    window_->ChooseSheetColumns = [](QWidget*, int) { return std::optional<int>(2); };
    window_->FramesToSheetAction->trigger();
    QVERIFY(window_->CurrentSprite()->IsSinglePicture());
    QCOMPARE(Pic().GetWidth(), 4);
    QCOMPARE(window_->TileLayoutInUse().width, 2);
    window_->SheetToFramesAction->trigger();
    QCOMPARE(Frames(), 2);
    QCOMPARE(Pic().GetWidth(), 2);
    Form()->History->Stack()->undo();
    Form()->History->Stack()->undo();
    QCOMPARE(Frames(), 2);
    QCOMPARE(Current().frame, 1);
    QCOMPARE(Pic().GetPixel(0, 0), kBlack);
    QCOMPARE(Pic().GetPixel(1, 0), kBlack);
  }

  // The Animation Preview plays the frames, each for its own duration.
  void previewPlaysTheFramesAtTheirDurations() {
    window_->NewFrameAction->trigger();
    window_->RunSpriteCommand("Frame Duration", [](SpriteDocument& d) { d.SetFrameDuration(1, 250); });
    window_->PreviewAction->trigger();
    AnimationPreview* preview = window_->Preview;
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->Sequence().FrameCount(), 2);
    for (int step = 0; step < 2; ++step) {
      const bool second = preview->FrameLabel->text().startsWith("frame 1");
      QCOMPARE(preview->Timer->interval(), second ? 250 : 100);
      preview->Step();
    }
  }

  // The recovery file keeps the whole sprite and the cel being edited; a
  // new window restores them all.
  void recoveryKeepsTheWholeSprite() {
    Paint(0, 0);
    window_->NewFrameAction->trigger();
    window_->NewLayerAction->trigger();
    Paint(2, 1);  // not yet stored in the sprite: only the picture has it
    Autosave* autosave = window_->AutosaveFile();
    autosave->SaveSoon();
    autosave->WaitUntilIdle();
    QCoreApplication::processEvents();
    autosave->WaitUntilIdle();
    QFile file(autosave->FilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const RecoveryState state = DecodeRecovery(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    QVERIFY(!state.sprite.empty());
    QCOMPARE(state.spriteFrame, 1);
    QCOMPARE(state.spriteLayer, 1);

    window_->close();
    window_.reset();
    QFile orphan(QDir(Autosave::Folder()).filePath("recovery-00000000000000aa.tsr"));
    QVERIFY(orphan.open(QIODevice::WriteOnly));
    orphan.write(bytes);
    orphan.close();
    NewWindow();
    QVERIFY(window_->OfferRecovery());
    QVERIFY(window_->CurrentSprite() != nullptr);
    QCOMPARE(Frames(), 2);
    QCOMPARE(Layers(), 2);
    QCOMPARE(Current(), (CelPlace{1, 1}));
    QCOMPARE(Pic().GetPixel(2, 1), kBlack);
    QVERIFY(window_->IsModified());
    window_->GoToCel({0, 0});
    QCOMPARE(Pic().GetPixel(0, 0), kBlack);
  }
};

QTEST_MAIN(SpriteTest)
#include "sprite_test.moc"
