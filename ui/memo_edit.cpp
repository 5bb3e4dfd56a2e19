/*
 * Shows and edits plain text held as a list of lines, each either still the UTF-8 bytes of a
 * statement or a QString of its own from its first edit on. Keys, mouse and input methods work on
 * cursor_ and anchor_, the two ends of the selection, which are equal when nothing is selected.
 * Typing and pasting run through InsertText, deleting through DeleteSelection, and Changed then
 * scrolls to the cursor, repaints and emits textChanged. Painting converts just the lines in view,
 * so a long statement costs little to show.
 */
#include "ui/memo_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace tessaline {
namespace {

constexpr int kMargin = 2;  // between the frame and the text

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Line breaks of any kind become '\n'.
QString NormalizedBreaks(QString text) {
  // The pairs must go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", with an
  // extra empty line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// Punctuation counts as part of a word, so a double click on "(10,20)" takes all of it.
bool IsWordCharacter(QChar c) { return !c.isSpace(); }

}  // namespace

MemoEdit::MemoEdit(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  // Without this attribute Qt sends the widget no input method events, and inputMethodEvent would
  // not run.
  setAttribute(Qt::WA_InputMethodEnabled);
  setCursor(Qt::IBeamCursor);
  // Qt fills the background in this role before paintEvent, which therefore draws only the frame,
  // text, selection and caret.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // Statements read best in a fixed-pitch face; it also makes a column's
  // place a multiplication, so that a line of any length is drawn and hit
  // in constant time.
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(11);
  setFont(font);
  // There is at least one line at all times, even for empty text; the clamps to LineCount() - 1
  // rely on it.
  lines_.resize(1);
}

QString MemoEdit::LineText(int line) const {
  const Line& l = lines_[static_cast<std::size_t>(line)];
  return l.own ? l.text : FromUtf8(l.utf8);
}

// Converts a statement line to its own QString the first time it is to be changed. The reference
// points into lines_, so it must not be used after an insertion there, which may move the
// elements.
QString& MemoEdit::EditableLine(int line) {
  Line& l = lines_[static_cast<std::size_t>(line)];
  if (!l.own) {
    l.text = FromUtf8(l.utf8);
    l.own = true;
  }
  return l.text;
}

QString MemoEdit::toPlainText() const {
  QString text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += QLatin1Char('\n');
    text += LineText(static_cast<int>(i));
  }
  return text;
}

void MemoEdit::setPlainText(const QString& text) {
  statement_ = StatementLines();
  lines_.clear();
  for (const QString& line : NormalizedBreaks(text).split(QLatin1Char('\n'))) {
    lines_.push_back(Line{{}, line, true});
  }
  cursor_ = anchor_ = TextPosition{};
  topLine_ = xOffset_ = 0;
  Changed();
}

// Takes the statement over without converting it to UTF-16. The lines are built from statement_,
// not from the parameter, which has been moved from by then. The extra empty line makes
// toPlainText end with a break: two lines "a" and "b" read back as "a\nb\n".
void MemoEdit::SetLines(StatementLines lines) {
  statement_ = std::move(lines);
  lines_.clear();
  lines_.reserve(statement_.size() + 1);
  for (std::size_t i = 0; i < statement_.size(); ++i) lines_.push_back(Line{statement_[i], {}, false});
  lines_.push_back(Line{});  // after the last line's break
  cursor_ = anchor_ = TextPosition{};
  topLine_ = xOffset_ = 0;
  Changed();
}

void MemoEdit::clear() { setPlainText(QString()); }

void MemoEdit::selectAll() {
  anchor_ = TextPosition{};
  cursor_ = TextPosition{LineCount() - 1, LineLength(LineCount() - 1)};
  wantedX_ = -1;
  EnsureCursorVisible();
  update();
}

QString MemoEdit::SelectedText() const {
  const TextPosition from = std::min(anchor_, cursor_);
  const TextPosition to = std::max(anchor_, cursor_);
  if (from.line == to.line) return LineText(from.line).mid(from.column, to.column - from.column);
  QString text = LineText(from.line).mid(from.column);
  for (int line = from.line + 1; line < to.line; ++line) text += QLatin1Char('\n') + LineText(line);
  text += QLatin1Char('\n') + LineText(to.line).left(to.column);
  return text;
}

// The line is limited first because the column's limit is the length of that line.
TextPosition MemoEdit::Clamp(TextPosition p) const {
  p.line = std::clamp(p.line, 0, LineCount() - 1);
  p.column = std::clamp(p.column, 0, LineLength(p.line));
  return p;
}

// Keeping the anchor extends the selection; otherwise the anchor joins the cursor and the
// selection ends. wantedX_ is left to the callers, since a vertical move must keep it.
void MemoEdit::SetCursorPosition(TextPosition position, bool keepAnchor) {
  cursor_ = Clamp(position);
  if (!keepAnchor) anchor_ = cursor_;
  EnsureCursorVisible();
  update();
}

void MemoEdit::DeleteSelection() {
  if (!HasSelection()) return;
  const TextPosition from = std::min(anchor_, cursor_);
  const TextPosition to = std::max(anchor_, cursor_);
  // Read before the first line is cut, as both ends may be on the same line.
  const QString tail = LineText(to.line).mid(to.column);
  QString& first = EditableLine(from.line);
  first.truncate(from.column);
  first += tail;
  lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
  cursor_ = anchor_ = from;
}

// Replaces the selection, if there is one. Inserting "a\nb" into "xy" at column 1 gives the lines
// "xa" and "by", with the cursor on the second at column 1, before the old tail.
void MemoEdit::InsertText(const QString& text) {
  DeleteSelection();
  const QStringList pieces = NormalizedBreaks(text).split(QLatin1Char('\n'));
  QString& current = EditableLine(cursor_.line);
  const QString tail = current.mid(cursor_.column);
  current.truncate(cursor_.column);
  current += pieces.front();
  if (pieces.size() == 1) {
    current += tail;
    cursor_.column += static_cast<int>(pieces.front().size());
  } else {
    std::vector<Line> added;
    added.reserve(static_cast<std::size_t>(pieces.size() - 1));
    for (qsizetype i = 1; i < pieces.size(); ++i) added.push_back(Line{{}, pieces[i], true});
    added.back().text += tail;
    // The insertion may move the elements of lines_, so `current` is not to be used from here on.
    lines_.insert(lines_.begin() + cursor_.line + 1, added.begin(), added.end());
    cursor_.line += static_cast<int>(pieces.size() - 1);
    cursor_.column = static_cast<int>(pieces.back().size());
  }
  anchor_ = cursor_;
  wantedX_ = -1;
  Changed();
}

// The signal comes last, so that a slot finds the text, the cursor and the scroll position already
// in step.
void MemoEdit::Changed() {
  EnsureCursorVisible();
  update();
  emit textChanged();
}

void MemoEdit::CopySelection() {
  if (!HasSelection()) return;
  QString text = SelectedText();
  text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  QGuiApplication::clipboard()->setText(text);
}

int MemoEdit::LineHeight() const { return fontMetrics().lineSpacing(); }

QRect MemoEdit::TextArea() const { return contentsRect().adjusted(kMargin, 0, -kMargin, 0); }

// At least 1 even in a very low widget: with 0, Page Up and Page Down would not move, and
// EnsureCursorVisible would scroll to the line after the cursor.
int MemoEdit::VisibleLines() const { return std::max(1, TextArea().height() / LineHeight()); }

int MemoEdit::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

int MemoEdit::XOf(TextPosition p) const { return p.column * CharWidth(); }

// Rounds to the nearest gap between characters: with columns 7 wide, x = 10 gives 13 / 7 = 1 and x
// = 11 gives 14 / 7 = 2.
int MemoEdit::ColumnAtX(int line, int x) const {
  const int width = CharWidth();
  return std::clamp((x + width / 2) / width, 0, LineLength(line));
}

// A point a full line or more above or below the view gives a line outside it, so dragging there
// makes SetCursorPosition scroll.
TextPosition MemoEdit::PositionAt(QPoint point) const {
  const QRect area = TextArea();
  const int line = std::clamp(topLine_ + (point.y() - area.top()) / LineHeight(), 0, LineCount() - 1);
  return TextPosition{line, ColumnAtX(line, point.x() - area.left() + xOffset_)};
}

void MemoEdit::EnsureCursorVisible() {
  const int visible = VisibleLines();
  if (cursor_.line < topLine_) topLine_ = cursor_.line;
  if (cursor_.line >= topLine_ + visible) topLine_ = cursor_.line - visible + 1;
  const int x = XOf(cursor_);
  // One pixel is kept back so that a caret at the right limit still falls inside the area.
  const int width = std::max(1, TextArea().width() - 1);
  // Sideways scrolling overshoots by a third of the width, so that typing on does not scroll at
  // each character. With width 300 and offset 0, a cursor at 350 sets the offset to 150 and then
  // stands at 200 in the view.
  if (x < xOffset_) xOffset_ = std::max(0, x - width / 3);
  if (x > xOffset_ + width) xOffset_ = x - width + width / 3;
}

void MemoEdit::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the frame
  QPainter painter(this);
  const QRect area = TextArea();
  painter.setClipRect(contentsRect());
  const int ascent = fontMetrics().ascent();
  const int height = LineHeight();
  const int width = CharWidth();
  // Only the columns in view are drawn, however long a line is.
  const int firstColumn = xOffset_ / width;
  // The two extra columns cover those cut off at the left and right edges. With columns 7 wide, an
  // area of 100 and offset 10, drawing starts 3 pixels left of the area and 16 columns reach 109
  // pixels into it.
  const int columns = area.width() / width + 2;
  const int x0 = area.left() + firstColumn * width - xOffset_;
  const TextPosition from = std::min(anchor_, cursor_);
  const TextPosition to = std::max(anchor_, cursor_);
  const int last = std::min(LineCount() - 1, topLine_ + area.height() / height + 1);
  for (int line = topLine_; line <= last; ++line) {
    const int top = area.top() + (line - topLine_) * height;
    const QString text = LineText(line);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(x0, top + ascent), text.mid(firstColumn, columns));
    if (HasSelection() && line >= from.line && line <= to.line) {
      const int c1 = line == from.line ? from.column : 0;
      // A selected line break shows as one column.
      const int c2 = line == to.line ? to.column : static_cast<int>(text.size()) + 1;
      // The selection is cut to the drawn columns; when it lies wholly outside them s2 is not
      // above s1 and nothing is painted. Otherwise the band covers the text drawn above and the
      // same characters are drawn again in the highlight colour.
      const int s1 = std::max(c1, firstColumn);
      const int s2 = std::min(c2, firstColumn + columns);
      if (s2 > s1) {
        const QRect band(area.left() + s1 * width - xOffset_, top, (s2 - s1) * width, height);
        painter.fillRect(band, palette().highlight());
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(QPoint(band.left(), top + ascent), text.mid(s1, s2 - s1));
      }
    }
  }
  if (hasFocus() && cursor_.line >= topLine_ && cursor_.line <= last) {
    const int cx = area.left() - xOffset_ + XOf(cursor_);
    const int cy = area.top() + (cursor_.line - topLine_) * height;
    painter.fillRect(QRect(cx, cy, 1, height), palette().color(QPalette::Text));
  }
}

// Standard shortcuts are matched first, then the keys that edit or move. Editing keys return on
// their own; the moving keys only change `p`, which the end of the function hands to
// SetCursorPosition, with Shift keeping the anchor.
void MemoEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll)) return selectAll();
  if (event->matches(QKeySequence::Copy)) return CopySelection();
  if (event->matches(QKeySequence::Cut)) {
    CopySelection();
    DeleteSelection();
    return Changed();
  }
  if (event->matches(QKeySequence::Paste)) {
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(); data && data->hasText()) {
      InsertText(data->text());
    }
    return;
  }

  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  TextPosition p = cursor_;
  bool vertical = false;
  switch (event->key()) {
    case Qt::Key_Left:
      // Without Shift, a selection collapses to its start (to its end for Right) instead of moving
      // one character from the cursor.
      if (!shift && HasSelection()) {
        p = std::min(anchor_, cursor_);
      } else if (p.column > 0) {
        --p.column;
      } else if (p.line > 0) {
        --p.line;
        p.column = LineLength(p.line);
      }
      break;
    case Qt::Key_Right:
      if (!shift && HasSelection()) {
        p = std::max(anchor_, cursor_);
      } else if (p.column < LineLength(p.line)) {
        ++p.column;
      } else if (p.line + 1 < LineCount()) {
        ++p.line;
        p.column = 0;
      }
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int step = (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) ? VisibleLines() : 1;
      const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
      // The first vertical step stores the cursor's x, and later ones reuse it. Going down from
      // column 40 through a line of 5 characters to one of 60 therefore returns to column 40.
      if (wantedX_ < 0) wantedX_ = XOf(cursor_);
      p.line = std::clamp(p.line + (up ? -step : step), 0, LineCount() - 1);
      p.column = ColumnAtX(p.line, wantedX_);
      vertical = true;
      break;
    }
    case Qt::Key_Home:
      p = control ? TextPosition{} : TextPosition{p.line, 0};
      break;
    case Qt::Key_End:
      p.line = control ? LineCount() - 1 : p.line;
      p.column = LineLength(p.line);
      break;
    case Qt::Key_Backspace:
      // With nothing selected, the anchor is set one character back, or to the end of the previous
      // line, so that DeleteSelection removes that character or line break. At the very start the
      // anchor stays and nothing is deleted.
      if (!HasSelection()) {
        if (p.column > 0) {
          anchor_ = TextPosition{p.line, p.column - 1};
        } else if (p.line > 0) {
          anchor_ = TextPosition{p.line - 1, LineLength(p.line - 1)};
        }
      }
      DeleteSelection();
      wantedX_ = -1;
      return Changed();
    case Qt::Key_Delete:
      if (!HasSelection()) {
        if (p.column < LineLength(p.line)) {
          anchor_ = TextPosition{p.line, p.column + 1};
        } else if (p.line + 1 < LineCount()) {
          anchor_ = TextPosition{p.line + 1, 0};
        }
      }
      DeleteSelection();
      wantedX_ = -1;
      return Changed();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return InsertText(QStringLiteral("\n"));
    default: {
      const QString text = event->text();
      const bool printable = !text.isEmpty() && !control && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c == QLatin1Char('\t');
      });
      if (printable) return InsertText(text);
      // The base class ignores the key, so it can travel on to the parent widget.
      return QFrame::keyPressEvent(event);
    }
  }
  if (!vertical) wantedX_ = -1;
  SetCursorPosition(p, shift);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty()) InsertText(event->commitString());
  event->accept();
}

void MemoEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  wantedX_ = -1;
  SetCursorPosition(PositionAt(event->position().toPoint()), (event->modifiers() & Qt::ShiftModifier) != 0);
}

void MemoEdit::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) SetCursorPosition(PositionAt(event->position().toPoint()), true);
}

void MemoEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseDoubleClickEvent(event);
  // Selects the word (a run of non-blanks) under the mouse.
  const TextPosition p = PositionAt(event->position().toPoint());
  const QString text = LineText(p.line);
  int begin = p.column;
  int end = p.column;
  while (begin > 0 && IsWordCharacter(text.at(begin - 1))) --begin;
  while (end < text.size() && IsWordCharacter(text.at(end))) ++end;
  // The scan runs both ways from the gap nearest the mouse: in "ab cd", column 4 selects 3 to 5.
  // Between two blanks neither side moves and the selection is empty.
  anchor_ = TextPosition{p.line, begin};
  cursor_ = TextPosition{p.line, end};
  update();
}

// Scrolls the view without moving the cursor, which may go out of sight until the next move or
// edit brings it back. A notch of 120 gives 120 / 40 = 3 lines, and the last line can be scrolled
// up to the top of the view.
void MemoEdit::wheelEvent(QWheelEvent* event) {
  const QPoint steps = event->angleDelta() / 40;  // three lines a notch
  const bool sideways = steps.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
  if (sideways) {
    const int delta = steps.x() != 0 ? steps.x() : steps.y();
    xOffset_ = std::max(0, xOffset_ - delta * fontMetrics().averageCharWidth());
  } else {
    topLine_ = std::clamp(topLine_ - steps.y(), 0, std::max(0, LineCount() - 1));
  }
  update();
  event->accept();
}

// The caret is painted only while the widget has focus, so gaining or losing focus needs a
// repaint.
void MemoEdit::focusInEvent(QFocusEvent* event) {
  update();
  QFrame::focusInEvent(event);
}

void MemoEdit::focusOutEvent(QFocusEvent* event) {
  update();
  QFrame::focusOutEvent(event);
}

void MemoEdit::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // A smaller area could leave the cursor outside the view, so the scroll position is worked out
  // again.
  EnsureCursorVisible();
}

}  // namespace tessaline
