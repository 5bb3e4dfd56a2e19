#pragma once
// Memo1's text area: an editable, unwrapped list of lines with no scroll
// bars (the caret scrolls the text), built for statements of hundreds of
// thousands of lines.
//
// Why not QPlainTextEdit: its document scans every character it takes in,
// which for the statement of a 2048 x 2048 picture (24 MB, 87,000 lines)
// costs several times what writing the statement does. Here a statement
// handed over as StatementLines is kept as it is, and a line becomes a
// QString of its own only when it is edited. Only the lines and columns in
// view are drawn, in a fixed-pitch face.
//
// The text is the lines joined with '\n'; a statement's lines are each
// followed by a break, so its text ends with one and the caret can stand on
// the empty line after it. Positions are (line, column) with the column in
// UTF-16 units of that line.

#include <QFrame>
#include <QString>
#include <string_view>
#include <vector>

#include "statements/statement_lines.h"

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
  explicit MemoEdit(QWidget* parent = nullptr);

  // The whole text, lines joined with '\n'.
  QString toPlainText() const;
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
  // The first line shown.
  int TopLine() const { return topLine_; }

  // Replaces the selection with `text` ('\n' starts a new line), as typing
  // or pasting does.
  void InsertText(const QString& text);

 signals:
  void textChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A line stays a view into the statement's text until it is edited.
  struct Line {
    std::string_view utf8;
    QString text;
    bool own = false;
  };

  QString& EditableLine(int line);
  int LineLength(int line) const { return static_cast<int>(LineText(line).size()); }
  void DeleteSelection();
  TextPosition Clamp(TextPosition p) const;
  TextPosition PositionAt(QPoint point) const;
  int CharWidth() const;
  int XOf(TextPosition p) const;
  int ColumnAtX(int line, int x) const;
  int VisibleLines() const;
  int LineHeight() const;
  QRect TextArea() const;
  void EnsureCursorVisible();
  void Changed();
  void CopySelection();

  StatementLines statement_;  // what unedited lines point into
  std::vector<Line> lines_;
  TextPosition cursor_;
  TextPosition anchor_;
  int wantedX_ = -1;  // kept while moving up and down
  int topLine_ = 0;
  int xOffset_ = 0;
};

}  // namespace tessaline
