#pragma once
// The editor's top-level window: the menu bar and the tool bar around
// Form1, whose layout stays as it is beside them, and the picture as a document: a file it was
// opened from or saved to, its unsaved changes, the question before they
// are lost, the recovery file that keeps them through a crash, and files
// dropped on the window.
//
// The menus are built by topic:
//   editor_window.cpp        the window, its title, closing, drops, and
//                            the view it remembers between runs
//   editor_window_file.cpp   File: New, Open, Save, Save As, Export
//                            Statement, recent files, Quit
//   editor_window_menus.cpp  Edit (undo and redo), View (zoom, grid,
//                            checkerboard, calculator colours), Help
//   editor_window_image.cpp  Image: flips, turns, shifts, canvas size,
//                            scale
//   editor_window_tools.cpp  Tools: the menu and the tool bar, with their
//                            icons
//   editor_window_status.cpp the status bar, zooming with the wheel
//   editor_window_selection.cpp  the selection's commands in Edit and
//                            Image (Cut, Copy, Paste, Crop to Selection)
//   editor_window_tiles.cpp  sprite sheets: View > Tile Grid, Tile
//                            Settings and Onion Skin, File > Export Tiles,
//                            the tile under the cursor
//   editor_window_preview.cpp  View > Animation Preview, the dock that
//                            plays the sheet's tiles
//   editor_window_sprite.cpp the sprite of frames and layers: the Timeline
//                            dock, the Frame and Layer menus

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/recovery_file.h"
#include "core/sprite_document.h"
#include "statements/ase_file.h"
#include "platform/editor_settings.h"
#include "platform/settings_writeback.h"
#include "ui/dialogs/canvas_size_dialog.h"
#include "ui/dialogs/scale_dialog.h"
#include "ui/dialogs/statement_options.h"
#include "ui/dialogs/tile_dialogs.h"

class QAction;
class QDateTime;
class QDockWidget;
class QLabel;
class QMenu;
class QTimer;

namespace tessaline {

class AnimationPreview;
class Autosave;
class Timeline;
class Picture;
class TForm1;
struct ImageOperation;
struct PictureResize;

// How the window asks for a file name; tests answer in its place. `start`
// is the folder the dialog opens in, or for a save the file name it
// proposes there. For a save, `filter` receives the file type chosen.
struct FileDialogs {
  std::function<std::optional<QString>(QWidget* parent, const QString& caption, const QString& start,
                                       const QStringList& filters)>
      open;
  std::function<std::optional<QString>(QWidget* parent, const QString& caption, const QString& start,
                                       const QStringList& filters, QString* filter)>
      save;
};
FileDialogs StandardFileDialogs();

// The recovery question: the document's name and when its recovery file
// was last written, a couple of seconds after its last change.
QString RecoveryQuestion(const RecoveryState& state, const QDateTime& lastChange);

class EditorWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit EditorWindow(QWidget* parent = nullptr);
  ~EditorWindow() override;

  TForm1* Form() const { return form_; }
  FileDialogs Dialogs = StandardFileDialogs();
  StatementOptionsChooser ChooseStatementOptions = ChooseStatementOptionsWithDialog;
  CanvasSizeChooser ChooseCanvasSize = ChooseCanvasSizeWithDialog;
  ScaleChooser ChooseScale = ChooseScaleWithDialog;
  TileSettingsChooser ChooseTileSettings = ChooseTileSettingsWithDialog;
  TileExportChooser ChooseTileExport = ChooseTileExportWithDialog;
  TileExportChooser ChooseFrameExport = ChooseFrameExportWithDialog;
  // How many columns Frames to Sheet lays the frames out in; nothing when
  // cancelled.
  std::function<std::optional<int>(QWidget* parent, int frameCount)> ChooseSheetColumns;

  // --- The sprite (editor_window_sprite.cpp).
  // The document as a sprite of frames and layers; null while it is a
  // picture alone, as every document starts.
  SpriteDocument* CurrentSprite() const { return sprite_.get(); }
  // The sprite, made from the picture when the document is a picture
  // alone; the timeline shows.
  SpriteDocument& MakeSprite();
  // Another cel becomes current: the edited picture goes back into its cel
  // and the form edits the other one. No undo step.
  void GoToCel(CelPlace place);
  void NextFrame();
  void PreviousFrame();
  // The timeline's commands, each one undo step.
  void NewFrame();
  void DeleteFrame();
  void MoveFrameLeft();
  void MoveFrameRight();
  void NewLayer();
  void DeleteLayer();
  void DuplicateLayer();
  void MergeDown();
  void MoveLayerUp();
  void MoveLayerDown();
  void ToggleLayerShown();
  void ToggleLayerLocked();
  void AskLayerName();
  void AskFrameDuration();
  // A command on the sprite as one undo step; a failure goes to the report,
  // the sprite as it was.
  void RunSpriteCommand(const QString& name, const std::function<void(SpriteDocument&)>& command);
  QDockWidget* TimelineDock = nullptr;
  Timeline* TimelineView = nullptr;
  QAction* TimelineAction = nullptr;
  QAction* PreviousFrameAction = nullptr;
  QAction* NextFrameAction = nullptr;
  QAction* NewFrameAction = nullptr;
  QAction* DeleteFrameAction = nullptr;
  QAction* MoveFrameLeftAction = nullptr;
  QAction* MoveFrameRightAction = nullptr;
  QAction* FrameDurationAction = nullptr;
  QAction* NewLayerAction = nullptr;
  QAction* DuplicateLayerAction = nullptr;
  QAction* DeleteLayerAction = nullptr;
  QAction* MergeDownAction = nullptr;
  QAction* MoveLayerUpAction = nullptr;
  QAction* MoveLayerDownAction = nullptr;
  QAction* RenameLayerAction = nullptr;
  QAction* ExportFramesAction = nullptr;
  QAction* SheetToFramesAction = nullptr;
  QAction* FramesToSheetAction = nullptr;
  // File > Export Frames: the statement of each frame (all, or first to
  // last), after a comment line naming the document and the frame, to a
  // text file with CR LF line ends. False when cancelled or failed.
  bool ExportFrames();
  // Image > Sheet to Frames: each whole tile of the tile grid becomes a
  // frame. Frames to Sheet: the frames laid out as tiles, as many columns
  // as asked, the tile grid set to them. One undo step each.
  void SheetToFrames();
  void FramesToSheet();
  QAction* ShowLayerAction = nullptr;
  QAction* LockLayerAction = nullptr;

  // --- The document.
  // The file the picture was opened from or saved to; empty for a new one.
  QString FilePath() const { return filePath_; }
  bool IsModified() const;

  // File > New: a 10 x 10 white picture, the boxes at "10". False when the
  // user kept the unsaved changes.
  bool NewDocument();
  // File > Open and drops: a BMP or PNG file, or a text file holding a
  // statement, read as "Get Picture From Text" reads it. False when it was
  // not opened (cancelled, or a failure the report has shown). A GIMP or
  // JASC-PAL palette file is offered to the swatches instead (Import
  // Palette), the picture staying as it is: false too.
  bool OpenFile(const QString& path);
  // File > Save and Save As: PNG (transparent pixels at alpha 0) or 24-bit
  // BMP, by the file's extension. False when cancelled or failed.
  bool Save();
  bool SaveAs();
  bool SaveTo(const QString& path);
  // File > Export Statement: the DIMGROB_P or ICON statement to a text
  // file, CR LF after every line as on the clipboard. The dialog proposes
  // the document's name with ".txt" ("Untitled.txt" for a new one).
  bool ExportStatement();
  // File > Export Tiles: the statement of each tile of the picture (as
  // View > Tile Settings lays them out), after a comment line naming the
  // document and the tile, to a text file with CR LF line ends. False when
  // cancelled or failed; a picture without a whole tile fails before any
  // dialog. The dialog starts with the preview's tiles while the preview
  // shows.
  bool ExportTiles();
  // The tiles' layout, as View > Tile Settings leaves it; the view draws it,
  // the status bar and the Select tool's Shift+click go by it. Throws
  // Failure for a layout out of range.
  TileLayout TileLayoutInUse() const;
  void SetTileLayout(const TileLayout& layout);

  // View > Animation Preview: the dock (object name
  // "AnimationPreviewDock") and the preview in it.
  QDockWidget* PreviewDock = nullptr;
  AnimationPreview* Preview = nullptr;

  // Where the dialog of `kind` starts: the folder it last went to, else the
  // document's folder, else the user's pictures folder, else home; the
  // first of them that is a folder.
  QString StartFolder(DialogKind kind) const;

  // At start: when an editor that did not close properly left a recovery
  // file, offers to restore it. True when a picture was restored.
  bool OfferRecovery();

  QStringList RecentFiles() const;
  Autosave* AutosaveFile() const { return autosave_; }

  // The menu actions, for tests and the tool bar.
  QAction* NewAction = nullptr;
  QAction* OpenAction = nullptr;
  QAction* SaveAction = nullptr;
  QAction* SaveAsAction = nullptr;
  QAction* ExportAction = nullptr;
  QAction* ExportTilesAction = nullptr;
  QAction* QuitAction = nullptr;
  QAction* ZoomInAction = nullptr;
  QAction* ZoomOutAction = nullptr;
  QAction* ActualSizeAction = nullptr;
  QAction* GridAction = nullptr;
  QAction* CheckerboardAction = nullptr;
  QAction* CalculatorColorsAction = nullptr;
  QAction* TileGridAction = nullptr;
  QAction* TileSettingsAction = nullptr;
  // Enabled only while the tile grid shows.
  QAction* OnionSkinAction = nullptr;
  // The preview dock's own toggle.
  QAction* PreviewAction = nullptr;
  QAction* HelpAction = nullptr;
  QAction* PenAction = nullptr;
  QAction* BucketAction = nullptr;
  QAction* LineAction = nullptr;
  QAction* RectangleAction = nullptr;
  QAction* EllipseAction = nullptr;
  QAction* EyedropperAction = nullptr;
  QAction* SelectAction = nullptr;
  QAction* CutAction = nullptr;
  QAction* CopyAction = nullptr;
  QAction* PasteAction = nullptr;
  QAction* PasteAsNewAction = nullptr;
  QAction* DeleteAction = nullptr;
  QAction* SelectAllAction = nullptr;
  QAction* DeselectAction = nullptr;
  QAction* CropAction = nullptr;
  QAction* StatementOptionsAction = nullptr;
  QAction* ImportPaletteAction = nullptr;
  QAction* ExportPaletteAction = nullptr;
  QAction* ResetColoursAction = nullptr;
  QAction* FlipHorizontalAction = nullptr;
  QAction* FlipVerticalAction = nullptr;
  QAction* RotateClockwiseAction = nullptr;
  QAction* RotateCounterClockwiseAction = nullptr;
  QAction* Rotate180Action = nullptr;
  QAction* ShiftLeftAction = nullptr;
  QAction* ShiftRightAction = nullptr;
  QAction* ShiftUpAction = nullptr;
  QAction* ShiftDownAction = nullptr;
  QAction* CanvasSizeAction = nullptr;
  QAction* ScaleAction = nullptr;

  // Every Image menu command goes through one of these, as one undo step.
  // Flips, turns and shifts are operations, kept as such by the history
  // and undone by their inverse; this is where a selection will narrow
  // them to its own pixels. Canvas Size and Scale are changes whose pixels
  // the history records. A failure goes to the report, the picture as it
  // was.
  void ApplyImageTransform(const QString& stepName, const ImageOperation& operation);
  void ApplyImageTransform(const QString& stepName, const std::function<void(Picture&)>& change);
  void ApplyImageResize(const QString& stepName, const PictureResize& resize);

  // Swatches > Import and Export Palette: GIMP .gpl, JASC-PAL .pal, or a
  // list of #RRGGBB lines. A palette fills the painting swatches from the
  // first, the transparent swatch keeping its colour, and the status bar
  // says how many of a longer palette's colours were used; a file that
  // cannot be read changes nothing (Failure naming the file and the line).
  void ImportPalette(const QString& path);
  void ExportPalette(const QString& path);

  // Edit > Paste as New: the clipboard's picture as a new document, after
  // the question about unsaved changes. False when there was none or the
  // user kept the changes.
  bool PasteAsNewDocument();
  // The Image menu, found by its object name "ImageMenu" or made before
  // Tools: the selection and the picture's transforms both add to it.
  QMenu* ImageMenu();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Ctrl+wheel over the picture zooms about the pixel under the cursor.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The window's place and size are settings kept while it runs.
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Dropped files are always taken as a copy: a move would have the file
  // manager delete them.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildFileMenu();
  void BuildEditMenu();
  void BuildImageMenu();
  void BuildViewMenu();
  void BuildToolsMenu();
  void BuildSwatchesMenu();
  void BuildHelpMenu();
  void BuildSelectionCommands();
  void BuildTileCommands();
  void BuildPreviewCommands();
  void BuildSpriteCommands();
  // The edited picture into the current cel, the other cels first taking
  // its size when it changed (FollowPictureSize).
  void StoreCel();
  // After a size change of the current cel: the other cels take its size,
  // as a step of their own.
  void FollowPictureSize();
  // The current cel's picture into the form; the view's other layers and
  // the timeline follow.
  void ShowCel();
  void ShowFrameLayers();
  // A sprite step's undo or redo (ui/document/sprite_step.h).
  void ShowSprite(const SpriteDocument& document, bool keepPicture);
  void UpdateSpriteActions();
  // The Timeline dock shown, the window grown by it.
  void ShowTimeline();
  // A new document: a picture alone again.
  void ForgetSprite();
  // What a PNG or BMP file of the document holds: the picture, or for a
  // sprite of several frames or layers what the user chooses (the current
  // frame, or a sheet of all frames); nothing when cancelled.
  std::optional<Picture> FlatPictureToSave();
  void OpenSpriteFile(const QString& path);
  // An opened sprite as the document.
  void TakeSprite(SpriteDocument document);
  // Writes an exported text file at `chosen` whole or not at all, the
  // statement made a piece at a time by `produce`; a failure names the file
  // ("hero.txt is read-only", "hero.txt: <reason>"). Throws Failure.
  static void WriteExportFile(const QString& chosen,
                              const std::function<void(const std::function<void(std::string_view)>&)>& produce);
  // "  tile 3, row 0, column 3, top left (48, 0)" for the pixel at (x, y)
  // while the tile grid shows; empty otherwise.
  QString TileStatus(std::int32_t x, std::int32_t y) const;
  void BuildStatusBar();
  void ShowPixelUnderCursor(int viewX, int viewY);
  // The status bar's pixel again for the cursor where it last moved over
  // the picture, after something under it changed.
  void RefreshPixelStatus();
  void ShowZoom();
  void ShowPens();
  // Zooms by `steps` slider steps, keeping the picture pixel at `cursor`
  // (in the scroll area's viewport) under it.
  void ZoomAbout(int steps, QPoint cursor);
  void UpdateTitle();
  void RebuildRecentMenu();
  void AddRecent(const QString& path);
  // Asks what to do with unsaved changes; true when they were saved or may
  // be dropped.
  bool MaybeSave();
  // After a new or opened document: no history, nothing unsaved.
  void StartDocument(const QString& path, const QString& name);
  // A recovered picture as unsaved work, in one undo step.
  void Restore(RecoveryState state);
  // After Restore: the sprite the picture is a cel of, when the recovery
  // file keeps one.
  void RestoreSprite(const RecoveryState& state);
  // Inside a catch block: a recovery file that failed to load for a reason
  // that may pass stays, and the user is told so.
  void ReportKeptRecovery();
  // The autosave's failure once per run of failures, and the status bar's
  // warning until a write succeeds again.
  void ShowAutosaveFailure(const QString& reason);
  // A recovery file soon when the document differs from its saved state,
  // none when it does not.
  void ProtectUnsavedWork();
  // What the recovery file keeps of the window now (Autosave::Snapshot).
  std::shared_ptr<const std::vector<ColorValue>> RecoverySnapshot(RecoveryState& into) const;
  void ShowAutosaveSuccess();
  void OpenImage(const QString& path);
  void OpenStatement(const QString& path);
  // The folder of a file that the dialog of `kind` gave, for its next start.
  void RememberFolder(DialogKind kind, const QString& path);
  // What the window remembers between runs: applied at start, collected and
  // handed to Form1's store at close.
  void ApplySettings();
  EditorSettings CollectSettings() const;
  // Settings are kept while the editor runs, not only at close: a little
  // after any of them changes, those that did go to the store
  // (editor_window_settings.cpp).
  void KeepSettingsWhileRunning();
  void ScheduleSettingsSave();
  void SaveChangedSettings();
  // For the event filter: true for the tool bar and the preview's dock,
  // whose moves and showing are settings too.
  bool KeepsLayoutOf(QObject* watched, QEvent* event);
  // The swatch colours and the window's settings as the store keeps them.
  std::vector<SettingsValue> SettingsValues() const;
  // The tool actions by the names the settings use.
  std::vector<std::pair<std::string_view, QAction*>> ToolActions() const;

  TForm1* form_ = nullptr;
  std::unique_ptr<SpriteDocument> sprite_;
  // The sprite file's tags, written back when it is saved.
  std::vector<AseTag> spriteTags_;
  // As read at start; the folders change as the dialogs are accepted.
  EditorSettings settings_;
  Autosave* autosave_ = nullptr;
  QTimer* settingsTimer_ = nullptr;
  // The tool bar, whose moves are settings too (KeepsLayoutOf).
  QObject* toolBar_ = nullptr;
  SettingsWriteback settingsWriteback_;
  QString filePath_;
  QString displayName_;
  QMenu* recentMenu_ = nullptr;
  QLabel* pixelLabel_ = nullptr;
  // Where the cursor last moved over the picture, in screen coordinates;
  // none once it left.
  std::optional<QPoint> cursor_;
  QLabel* zoomLabel_ = nullptr;
  QLabel* penChips_[3] = {};
  // "Unsaved changes are not protected: ..." while the recovery file cannot
  // be written; hidden otherwise.
  QLabel* autosaveWarning_ = nullptr;
};

}  // namespace tessaline
