#pragma once
// Memo1's text area: an editable, unwrapped list of lines, built for
// statements of hundreds of thousands of lines. Scroll bars show while the
// text is taller or wider than the area; the caret scrolls the text too.
// Another control may cover the area's lower right corner (the window's
// "Select all" button does): the text and the scroll bars keep clear of it.
//
// Why not QPlainTextEdit: its document scans every character it takes in,
// which for the statement of a 2048 x 2048 picture (24 MB, 87,000 lines)
// costs several times what writing the statement does. Here a statement
// handed over as StatementLines is kept as it is, and a line becomes a
// QString of its own only when it is edited; a large pasted text is kept the
// same way. Only the lines and columns in view are drawn, in a fixed-pitch
// face.
//
// The text is the lines joined with '\n'; a statement's lines are each
// followed by a break, so its text ends with one and the caret can stand on
// the empty line after it. Positions are (line, column) with the column in
// UTF-16 units of that line.
//
// Every change, typing or a whole new statement, swaps a range of the text
// for a fragment of lines, and the undo history keeps what was swapped out:
// undoing a statement's replacement moves its lines back rather than copying
// them. The history is bounded by steps and by bytes.

#include <QElapsedTimer>
#include <QFrame>
#include <QKeySequence>
#include <QString>
#include <cstddef>
#include <deque>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "statements/statement_lines.h"

class QMenu;
class QMimeData;
class QScrollBar;

namespace tessaline {

struct TextPosition {
  int line = 0;
  int column = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
  friend auto operator<=>(const TextPosition&, const TextPosition&) = default;
};

class MemoEdit : public QFrame {
  Q_OBJECT

 public:
  // The undo history keeps at most this many steps, and drops its oldest
  // steps while the text they hold passes kMaxHistoryBytes (a step larger
  // than that on its own is not kept). A replaced or pasted 50 MB statement
  // fits once; two of them do not.
  static constexpr int kMaxHistorySteps = 1000;
  static constexpr std::size_t kMaxHistoryBytes = std::size_t{64} << 20;

  explicit MemoEdit(QWidget* parent = nullptr);
  ~MemoEdit() override;

  // The whole text, lines joined with '\n'.
  QString toPlainText() const;
  // Replace the whole text as one step that undo takes back; the caret goes
  // to the start.
  void setPlainText(const QString& text);
  // The statement's lines, each followed by a line break; kept without a
  // copy.
  void SetLines(StatementLines lines);
  void clear();

  int LineCount() const { return static_cast<int>(lines_.size()); }
  QString LineText(int line) const;

  void selectAll();
  bool HasSelection() const { return anchor_ != cursor_; }
  QString SelectedText() const;  // '\n' between lines
  TextPosition CursorPosition() const { return cursor_; }
  TextPosition AnchorPosition() const { return anchor_; }
  void SetCursorPosition(TextPosition position, bool keepAnchor = false);
  // The first line shown, and how far the text is scrolled sideways in
  // pixels.
  int TopLine() const { return topLine_; }
  int HorizontalOffset() const { return xOffset_; }

  // The size of the lower right corner that another control covers,
  // counted from the area's outer edge; the text is never drawn under it.
  void SetCoveredCorner(QSize size);
  // Where the text is drawn, in the area's coordinates.
  QRect TextViewport() const;
  // The rectangle of `line` as drawn now (it may lie outside the viewport).
  QRect LineRect(int line) const;
  QScrollBar* verticalScrollBar() const { return vScroll_; }
  QScrollBar* horizontalScrollBar() const { return hScroll_; }

  // Replaces the selection with `text` (any line break starts a new line),
  // as pasting does.
  void InsertText(const QString& text);

  // The editing commands, as their keys and the context menu run them.
  void undo();
  void redo();
  void cut();
  void copy();  // the selection, with CR LF breaks
  void paste();
  void DeleteSelectedText();
  // Moves the selected text to `at` (outside the selection), as dropping
  // the dragged selection there does; it stays selected.
  void MoveSelectedText(TextPosition at);
  bool isUndoAvailable() const { return !undo_.empty(); }
  bool isRedoAvailable() const { return !redo_.empty(); }
  // Whether the next undo or redo takes back or forward the user's own
  // editing, rather than a whole text the window put in (a statement
  // written out). Only then do the undo and redo keys stay with the text:
  // otherwise they belong to the picture.
  bool HasOwnUndo() const;
  bool HasOwnRedo() const;
  int UndoSteps() const { return static_cast<int>(undo_.size()); }
  int RedoSteps() const { return static_cast<int>(redo_.size()); }
  // What the history holds: its text and its line records.
  std::size_t HistoryBytes() const { return historyBytes_; }
  // Tighter bounds for the history; the oldest steps go at once.
  void SetHistoryLimits(int steps, std::size_t bytes);

  // Undo, Redo, Cut, Copy, Paste, Delete and Select All, each enabled when
  // it applies. The caller owns the menu.
  QMenu* createStandardContextMenu();

  // The text an input method is composing, shown at the caret until it is
  // committed.
  QString PreeditText() const { return preedit_; }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 signals:
  void textChanged();
  void undoAvailable(bool available);
  void redoAvailable(bool available);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A text buffer that unedited lines point into: a statement, or a large
  // pasted text. The editor and the history steps hold the ones their lines
  // use.
  using Buffer = std::shared_ptr<const StatementLines>;
  using Buffers = std::vector<Buffer>;

  // A line stays a view into a buffer until it is edited. Only plain ASCII
  // lines are kept as views, so that a column is a byte and a line of any
  // length is measured, sliced and drawn without decoding it; other lines
  // are decoded once, when they come in.
  struct Line {
    std::string_view ascii;
    QString text;
    bool own = false;
  };

  // Text out of the document, or about to go in: its lines, the first and
  // last possibly parts of lines ("a\nb" is two, "" one empty line).
  struct Fragment {
    std::vector<Line> lines;
    Buffers buffers;  // what its unedited lines point into
  };

  // What made a step; runs of typing and of deleting merge into one step,
  // and clearing followed by a new whole text is one replacement.
  enum class EditKind { kOther, kTyping, kBackspace, kDelete, kReplaceAll };

  // One undoable change: the range from..to holds the text the change put
  // there, and `other` the text it took out. Undoing and redoing swap the
  // two.
  struct Step {
    TextPosition from;
    TextPosition to;
    Fragment other;
    TextPosition anchorBefore;  // the selection before the change
    TextPosition cursorBefore;
    EditKind kind = EditKind::kOther;
    std::size_t bytes = 0;
  };

  enum class Move {
    kNextChar, kPreviousChar, kNextWord, kPreviousWord, kNextLine, kPreviousLine,
    kNextPage, kPreviousPage, kStartOfLine, kEndOfLine, kStartOfDocument, kEndOfDocument,
  };
  // A caret move under its standard key, with or without selecting.
  struct KeyMove {
    QKeySequence::StandardKey key;
    Move move;
    bool select;
  };
  enum class SelectUnit { kCharacters, kWords, kLines };

  // Lines and fragments.
  static Line OwnLine(QString text);
  static Line ViewLine(std::string_view ascii);
  static int Length(const Line& line);
  static QString TextOf(const Line& line);
  static QChar CharAt(const Line& line, int column);
  static Line Slice(const Line& line, int begin, int end);
  static Line Joined(Line first, Line second);
  static Fragment FragmentOf(const QString& text);
  static Fragment FragmentOfUtf8(const QByteArray& utf8);
  static void Append(Fragment& fragment, Fragment tail);
  static bool IsEmpty(const Fragment& fragment);
  static std::size_t BytesOf(const Fragment& fragment);
  // Where `text` ends when put in at `at`.
  static TextPosition After(TextPosition at, const Fragment& text);
  static Buffers Referenced(const std::vector<Line>& lines, const Buffers& among);
  static bool MimeText(const QMimeData* data, QByteArray* utf8);
  static bool ClipboardHasText();

  int LineLength(int line) const { return Length(lines_[static_cast<std::size_t>(line)]); }
  TextPosition End() const { return TextPosition{LineCount() - 1, LineLength(LineCount() - 1)}; }
  Fragment CopyOf(TextPosition from, TextPosition to) const;
  Fragment Take(TextPosition from, TextPosition to);
  TextPosition Put(TextPosition at, Fragment text);
  void DropUnusedBuffers();
  QByteArray SelectedCrLfUtf8() const;

  // Every change goes through Edit, which records it.
  void Edit(TextPosition from, TextPosition to, Fragment text, EditKind kind);
  void ReplaceAll(Fragment text);
  void Record(Step step, TextPosition takenTo);
  void Apply(Step& step);
  void SetStepOther(Step& step, Fragment other);
  void TrimHistory();
  void HistoryChanged(bool hadUndo, bool hadRedo);
  void CloseMerging() { merging_ = false; }

  // Keys, caret and mouse.
  static const KeyMove* FindMove(const QKeyEvent* event);
  static bool IsEditingKey(const QKeyEvent* event);
  bool DeleteByKey(const QKeyEvent* event);
  TextPosition Moved(TextPosition p, Move move) const;
  void MoveCaret(Move move, bool select);
  std::pair<int, int> RunAt(int line, int column) const;
  void ExtendByUnit(TextPosition p);
  bool IsInSelection(TextPosition p) const;
  bool IsAllSelected() const;
  void StartDrag();

  TextPosition Clamp(TextPosition p) const;
  TextPosition PositionAt(QPoint point) const;
  int ColumnUnder(TextPosition p) const;
  int CharWidth() const;
  int XOf(TextPosition p) const;
  int ColumnAtX(int line, int x) const;
  int VisibleLines() const;
  int LineHeight() const;
  int LongestLineWidth();
  void LayoutScrollBars();
  void SyncScrollBars();
  QRect TextArea() const;
  QRect CaretRect() const;
  QString ShownText(int line, int first, int count) const;
  void EnsureCursorVisible();
  void CursorMoved();
  void Changed();

  Buffers buffers_;  // what the unedited lines point into
  std::vector<Line> lines_;
  TextPosition cursor_;
  TextPosition anchor_;
  int wantedX_ = -1;  // kept while moving up and down
  int topLine_ = 0;
  int xOffset_ = 0;

  QScrollBar* vScroll_ = nullptr;
  QScrollBar* hScroll_ = nullptr;
  QSize coveredCorner_;
  // The longest line's length in characters, found again after a change.
  int longestLine_ = 0;
  bool longestKnown_ = false;
  bool syncingBars_ = false;  // the bars are being set from the text's state

  std::deque<Step> undo_;  // the latest change at the back
  std::deque<Step> redo_;  // the next to redo at the back
  std::size_t historyBytes_ = 0;
  int maxSteps_ = kMaxHistorySteps;
  std::size_t maxBytes_ = kMaxHistoryBytes;
  bool merging_ = false;  // the latest step may still take in the next edit

  QString preedit_;
  int preeditCursor_ = 0;

  // Mouse selection: what a drag extends by, and the unit it began on.
  SelectUnit selectUnit_ = SelectUnit::kCharacters;
  TextPosition unitStart_;
  TextPosition unitEnd_;
  QPoint doubleClickPoint_;
  QElapsedTimer doubleClickTimer_;  // a press soon after selects the line
  // A press inside the selection may start dragging it out.
  bool mayDrag_ = false;
  QPoint pressPoint_;
  int pressX_ = 0;  // the mouse's x in the text, for the character under it
  TextPosition dropCaret_{-1, -1};
};

}  // namespace tessaline
