#pragma once
// Form1, the editor's main window: the Picture in its view, the size boxes
// and the zoom slider, the swatches, the statement buttons and the text
// area through which statements go out to the clipboard and come back in.
//
// The class keeps the controls' layout names and names its handlers after
// the control and the event (Button2Click, Image1MouseDown,
// TrackBar1Change). The handlers live in topic files:
//   main_window.cpp             building the window, wiring, start-up
//   main_window_size.cpp        size and zoom (TrackBar1Change)
//   main_window_paint.cpp       painting and Fill
//   main_window_swatches.cpp    the swatches and the pens they set
//   main_window_statements.cpp  statements out and in, select-all-and-copy
//   main_window_import.cpp      pictures from a file or the clipboard
//   main_window_keyboard.cpp    tab order, accessible names, tooltips
//
// A failure that escapes a handler goes to the one failure report
// (ui/dialogs/failure_report.h); only TrackBar1Change swallows its own. When
// the close fails to save the colours, the window then asks
// (ui/dialogs/question.h) whether to close without them.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/color.h"
#include "core/drawing.h"
#include "core/picture.h"
#include "core/size_text.h"
#include "statements/editor_state.h"
#include "ui/dialogs/color_picker.h"
#include "ui/dialogs/picture_file_dialog.h"
#include "ui/document/clipboard_image.h"
#include "platform/settings_store.h"
#include "ui/dialogs/statement_options.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;

namespace tessaline {

class Anchors;
class EditHistory;
class ImageView;
class MemoEdit;
class SelectionTool;
class SwatchPanel;
class TForm2;

inline constexpr int kSwatchCount = 16;

// What a press on the picture does. The pen paints as the mouse goes; the
// bucket fills the region of the clicked pixel's colour; the line, the
// rectangle and the ellipse follow the mouse from the press to the release
// (a rectangle or ellipse dragged with Shift held is filled; with Ctrl held
// the line keeps to 0, 45 or 90 degrees, the rectangle is a square and the
// ellipse a circle); the eyedropper gives the button's pen the pixel's
// colour; the select tool selects a rectangle and moves its pixels
// (ui/tools/selection_tool.h).
enum class Tool { kPen, kBucket, kLine, kRectangle, kEyedropper, kEllipse, kSelect };
inline constexpr int kTransparentSwatch = 15;

// The colour swatch n has when no saved colour is read.
ColorValue DefaultSwatchColor(int n);

class TForm1 : public QWidget, public EditorState {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // --- Window state, in this order.
  // Picture size last read from the boxes by TrackBar1Change.
  std::int32_t PicWidth = 0;
  std::int32_t PicHeight = 0;
  // The mouse button painting on the picture: 0 left, 1 right, 2 middle,
  // -1 none.
  std::int32_t ActiveButton = -1;
  // Pen colours of the left, right and middle button.
  std::array<ColorValue, 3> PenColors{};
  // The settings store of the swatch colours (and of what the window
  // around this one remembers): opened in FormCreate, released in FormClose.
  std::unique_ptr<SettingsStore> SettingsFile;
  // What the window around this one keeps in the same store (its view and
  // its dialogs' folders), written by FormClose once the colours are saved.
  std::function<void(SettingsStore&)> WriteWindowSettings;
  // The swatches that start-up creates in GroupBox2; the last one holds the
  // transparent colour.
  std::array<SwatchPanel*, kSwatchCount> Swatches{};
  // Importing: while set, TrackBar1Change does nothing. Kept in importing_
  // behind Importing()/SetImporting() (EditorState).

  // --- Controls, named as in the layout (window_layout.cpp).
  QScrollArea* ScrollBox1 = nullptr;
  ImageView* Image1 = nullptr;
  MemoEdit* Memo1 = nullptr;
  QPushButton* Button10 = nullptr;
  QPushButton* Button2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit1 = nullptr;  // height
  QLineEdit* Edit2 = nullptr;  // width
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label5 = nullptr;
  SwatchPanel* Panel2 = nullptr;
  QSlider* TrackBar1 = nullptr;  // the zoom
  SwatchPanel* Panel1 = nullptr;
  SwatchPanel* Panel3 = nullptr;
  SwatchPanel* Panel4 = nullptr;
  QPushButton* Button3 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button11 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  // The colour dialog a swatch's double-click opens; tests answer in its
  // place.
  ColorPicker ColorDialog1 = PickColorWithDialog;
  // The file dialog of "Get Picture From File"; tests answer in its place.
  PictureFileChooser OpenPictureDialog1 = ChoosePictureFileWithDialog;
  // Where "Get Picture From Clipboard" takes its picture from; tests hand
  // one over in place of the system clipboard.
  ClipboardImageReader ClipboardImage = ImageOnClipboard;

  Tool CurrentTool = Tool::kPen;
  // The names the statements carry (Edit > Statement Options), kept in the
  // settings file's [Statement] section; the defaults give the statements
  // as they always were.
  StatementNames Names;
  // Loads them from SettingsFile; a stored name that is no valid name gives
  // the default.
  void ReadStatementNames();
  // Stores them in SettingsFile.
  void WriteStatementNames();

  // The help window, made hidden with this window and owned by it.
  TForm2* Form2 = nullptr;

  // When the picture is one cel of a sprite: why it takes no paint now
  // (its layer hidden or locked), said on the status bar instead of
  // painting; nothing when it takes paint.
  std::function<std::optional<QString>()> PaintRefusal;
  // When the picture is one cel of a sprite of several: the frame's
  // picture, its layers composed, which the statement buttons write in
  // place of the cel's; nothing for a picture alone.
  std::function<std::optional<Picture>()> FramePicture;

  // The picture's undo history; every handler that changes the picture
  // records one step in it.
  EditHistory* History = nullptr;
  // The Select tool's selection, made with this window and owned by it.
  SelectionTool* Selection = nullptr;

  // --- EditorState: the real boxes, flag and Picture.
  Picture& GetPicture() override;
  std::string WidthText() const override;
  std::string HeightText() const override;
  void SetWidthText(std::string_view text) override;
  void SetHeightText(std::string_view text) override;
  bool Importing() const override { return importing_; }
  void SetImporting(bool importing) override { importing_ = importing; }
  // The colour of Swatches[15]; TransparentMarker while it does not exist.
  ColorValue TransparentColor() const override;

  // --- Handlers.
  void FormCreate();
  void FormClose();
  // The sixteen colours as FormClose stores them ([Colors] panel0 to
  // panel15), for the settings kept while the editor runs.
  std::vector<SettingsValue> SwatchSettingsValues() const;
  // What closing the window runs: FormClose, and when the colours cannot be
  // saved, the question whether to close without them. True when the
  // window may close.
  bool CloseSteps();
  // Size and zoom: reads both boxes and the slider, sizes the view and the
  // Picture; swallows its own failures.
  void TrackBar1Change() override;
  int Zoom() const;
  // Why the boxes hold no size the picture can take (size_text.h), the
  // width's first; empty when both hold one.
  QString SizeProblem() const;

  void Image1MouseDown(Qt::MouseButton button, std::int32_t x, std::int32_t y);
  void Image1MouseMove(std::int32_t x, std::int32_t y);
  void Image1MouseUp();
  // The picture's mouse events as the current tool takes them; the pen's
  // go to the handlers above.
  void ToolPress(Qt::MouseButton button, std::int32_t x, std::int32_t y, Qt::KeyboardModifiers modifiers);
  void ToolMove(std::int32_t x, std::int32_t y, Qt::KeyboardModifiers modifiers = {});
  void ToolRelease();
  // The eyedropper: the pen of `button` takes the colour of the pixel at
  // view position (x, y); outside the picture nothing changes.
  void PickPenColor(Qt::MouseButton button, std::int32_t x, std::int32_t y);
  void Button3Click();  // Fill

  // The start colour of swatch n, decided here alone.
  ColorValue SwatchStartColor(int n) const;
  void Panel1MouseDown(SwatchPanel* sender, Qt::MouseButton button);
  void Panel2Click(SwatchPanel* sender);

  void Button2Click();   // Get DIMGROB From Picture
  void Button10Click();  // Select all
  // Selects all of Memo1, gives it the focus and puts its text on the
  // clipboard with CR LF line breaks.
  void SelectAllAndCopy();
  void Button1Click();  // Get Picture From Text
  void Button5Click();  // Get ICON From Picture
  // What the two statement buttons write: the selection when there is one.
  std::optional<Picture> StatementSource();
  void SayStatementOfSelection(const QString& keyword, const Picture& selected);

  void Button7Click();   // Get Picture From Clipboard
  void Button11Click();  // Get Picture From File, BMP or PNG
  // After an import: the size boxes, PicWidth, PicHeight and the view take
  // the Picture's size, which keeps its pixels.
  void MatchSizeToPicture();
  void Button4Click();   // Help

  // Keyboard access (main_window_keyboard.cpp): the swatches in the tab
  // chain, accessible names and tooltips; the tooltips follow the zoom, the
  // pens and the swatch colours.
  void SetUpKeyboardAccess();
  void UpdateControlTips();
  // A size box's tooltip while it holds a good size.
  static QString SizeBoxToolTip(SizeSide side);
  // The four swatches beside the zoom, then the sixteen.
  std::vector<SwatchPanel*> AllSwatches() const;

 signals:
  // PenColors changed.
  void PensChanged();
  // SizeProblem() changed, to `problem`.
  void SizeProblemChanged(const QString& problem);
  // A note for the status bar (what a statement button wrote, say).
  void StatusMessage(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void WireHandlers();
  void OpenSettings();
  void CreateSwatches();
  // Selects all of Memo1, focuses it and puts `crLfText` (Memo1's text with
  // CR LF breaks, UTF-8) on the clipboard as plain text.
  void CopyMemoText(const QByteArray& crLfText);
  // A change of the text of the box for `side`: one step of the box's
  // typing run. Each change resizes the picture as the run found it, so
  // that the sizes passed through while typing lose no pixels.
  void SizeBoxChanged(SizeSide side, const QString& stepText, int merge);
  // Whether the size change would give the Picture the side the box of
  // `side` holds, as TrackBar1Change goes: both boxes numbers the view can
  // take, and the sides up to this one (the width comes first) within the
  // Picture's bound.
  bool SizeChangeReaches(SizeSide side) const;
  // Frames in red each box holding no size, with a tooltip saying why.
  void ShowSizeProblems();

  bool importing_ = false;
  QString sizeProblem_;
  // A stroke's step is open from the press that starts painting to the
  // release that ends it.
  bool strokeOpen_ = false;
  // The pixel the stroke painted last, which the next move joins with a
  // line; none before the first.
  std::optional<PixelPoint> lastPainted_;
  // A line, rectangle or ellipse being dragged: where it started, and
  // whether it is filled.
  PixelPoint shapeStart_;
  bool shapeFilled_ = false;
  // Draws the shape from shapeStart_ to `to`, kept square or straight while
  // `modifiers` hold Ctrl.
  void DrawShape(PixelPoint to, Qt::KeyboardModifiers modifiers);
  Anchors* anchors_ = nullptr;
};

}  // namespace tessaline
