#include "ui/form/memo_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <iterator>

namespace tessaline {
namespace {

constexpr int kMargin = 2;  // between the frame and the text

// An input method sees at most this many characters either side of the
// caret, however long the line.
constexpr int kSurroundingReach = 512;

// Word movement and double-click stop where the kind of character changes.
enum class CharClass { kBlank, kWord, kPunctuation };

CharClass ClassOf(QChar c) {
  if (c.isSpace() || c.unicode() <= 32) return CharClass::kBlank;
  if (c.isLetterOrNumber() || c.isMark() || c.isSurrogate() || c == QLatin1Char('_')) return CharClass::kWord;
  return CharClass::kPunctuation;
}

}  // namespace

MemoEdit::MemoEdit(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  setAcceptDrops(true);
  setCursor(Qt::IBeamCursor);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  // Statements read best in a fixed-pitch face; it also makes a column's
  // place a multiplication, so that a line of any length is drawn and hit
  // in constant time.
  QFont font(QStringLiteral("Monospace"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(11);
  setFont(font);
  lines_.resize(1);
  vScroll_ = new QScrollBar(Qt::Vertical, this);
  hScroll_ = new QScrollBar(Qt::Horizontal, this);
  for (QScrollBar* bar : {vScroll_, hScroll_}) {
    bar->setFocusPolicy(Qt::NoFocus);  // the keys stay with the text
    bar->setCursor(Qt::ArrowCursor);
    bar->hide();
  }
  connect(vScroll_, &QScrollBar::valueChanged, this, [this](int value) {
    if (syncingBars_) return;
    topLine_ = value;
    update();
  });
  connect(hScroll_, &QScrollBar::valueChanged, this, [this](int value) {
    if (syncingBars_) return;
    xOffset_ = value;
    update();
  });
  SyncScrollBars();
}

MemoEdit::~MemoEdit() = default;

// ---------------------------------------------------------------------------
// Caret and selection

void MemoEdit::selectAll() {
  anchor_ = TextPosition{};
  cursor_ = End();
  wantedX_ = -1;
  CloseMerging();
  CursorMoved();
}

bool MemoEdit::IsAllSelected() const {
  const TextPosition from = std::min(anchor_, cursor_);
  const TextPosition to = std::max(anchor_, cursor_);
  return from == TextPosition{} && to == End();
}

bool MemoEdit::IsInSelection(TextPosition p) const {
  return HasSelection() && std::min(anchor_, cursor_) <= p && p <= std::max(anchor_, cursor_);
}

TextPosition MemoEdit::Clamp(TextPosition p) const {
  p.line = std::clamp(p.line, 0, LineCount() - 1);
  p.column = std::clamp(p.column, 0, LineLength(p.line));
  return p;
}

void MemoEdit::SetCursorPosition(TextPosition position, bool keepAnchor) {
  cursor_ = Clamp(position);
  if (!keepAnchor) anchor_ = cursor_;
  CloseMerging();
  CursorMoved();
}

// Where `move` takes the caret from `p`; the moves up and down by lines and
// pages are MoveCaret's, which keeps the column the caret aims at.
TextPosition MemoEdit::Moved(TextPosition p, Move move) const {
  const Line& line = lines_[static_cast<std::size_t>(p.line)];
  const int length = Length(line);
  const auto classAt = [&](int column) { return ClassOf(CharAt(line, column)); };
  switch (move) {
    case Move::kNextChar:
      if (p.column < length) {
        ++p.column;
        // A surrogate pair is one character.
        if (p.column < length && CharAt(line, p.column - 1).isHighSurrogate() &&
            CharAt(line, p.column).isLowSurrogate()) {
          ++p.column;
        }
      } else if (p.line + 1 < LineCount()) {
        p = TextPosition{p.line + 1, 0};
      }
      return p;
    case Move::kPreviousChar:
      if (p.column > 0) {
        --p.column;
        if (p.column > 0 && CharAt(line, p.column).isLowSurrogate() && CharAt(line, p.column - 1).isHighSurrogate()) {
          --p.column;
        }
      } else if (p.line > 0) {
        p = TextPosition{p.line - 1, LineLength(p.line - 1)};
      }
      return p;
    case Move::kNextWord:
      // To the start of the next word; the end of a line is a stop of its
      // own.
      if (p.column >= length) return p.line + 1 < LineCount() ? TextPosition{p.line + 1, 0} : p;
      if (const CharClass c = classAt(p.column); c != CharClass::kBlank) {
        while (p.column < length && classAt(p.column) == c) ++p.column;
      }
      while (p.column < length && classAt(p.column) == CharClass::kBlank) ++p.column;
      return p;
    case Move::kPreviousWord:
      if (p.column == 0) return p.line > 0 ? TextPosition{p.line - 1, LineLength(p.line - 1)} : p;
      while (p.column > 0 && classAt(p.column - 1) == CharClass::kBlank) --p.column;
      if (p.column > 0) {
        const CharClass c = classAt(p.column - 1);
        while (p.column > 0 && classAt(p.column - 1) == c) --p.column;
      }
      return p;
    case Move::kStartOfLine:
      return TextPosition{p.line, 0};
    case Move::kEndOfLine:
      return TextPosition{p.line, length};
    case Move::kStartOfDocument:
      return TextPosition{};
    case Move::kEndOfDocument:
      return End();
    case Move::kNextLine:
    case Move::kPreviousLine:
    case Move::kNextPage:
    case Move::kPreviousPage:
      break;
  }
  return p;
}

void MemoEdit::MoveCaret(Move move, bool select) {
  TextPosition p = cursor_;
  const bool vertical =
      move == Move::kNextLine || move == Move::kPreviousLine || move == Move::kNextPage || move == Move::kPreviousPage;
  if (vertical) {
    const bool page = move == Move::kNextPage || move == Move::kPreviousPage;
    const int step = page ? VisibleLines() : 1;
    const int delta = (move == Move::kPreviousLine || move == Move::kPreviousPage) ? -step : step;
    if (wantedX_ < 0) wantedX_ = XOf(cursor_);
    p.line = std::clamp(p.line + delta, 0, LineCount() - 1);
    p.column = ColumnAtX(p.line, wantedX_);
    // A page turns the view with the caret, which keeps its row.
    if (page) topLine_ = std::clamp(topLine_ + delta, 0, std::max(0, LineCount() - VisibleLines()));
  } else if (!select && HasSelection() && (move == Move::kNextChar || move == Move::kPreviousChar)) {
    // Left and Right end a selection at its own edge.
    p = move == Move::kNextChar ? std::max(anchor_, cursor_) : std::min(anchor_, cursor_);
  } else {
    p = Moved(p, move);
  }
  const int keptX = wantedX_;
  SetCursorPosition(p, select);
  wantedX_ = vertical ? keptX : -1;
}

// The run of characters of one kind at `column` of `line` (the one before
// it at the line's end).
std::pair<int, int> MemoEdit::RunAt(int line, int column) const {
  const Line& l = lines_[static_cast<std::size_t>(line)];
  const int length = Length(l);
  if (length == 0) return {0, 0};
  column = std::clamp(column, 0, length - 1);
  const CharClass c = ClassOf(CharAt(l, column));
  int begin = column;
  int end = column + 1;
  while (begin > 0 && ClassOf(CharAt(l, begin - 1)) == c) --begin;
  while (end < length && ClassOf(CharAt(l, end)) == c) ++end;
  return {begin, end};
}

// Selects from the start of the unit the mouse began on to the far end of
// the unit at `p`, whichever way the mouse went.
void MemoEdit::ExtendByUnit(TextPosition p) {
  TextPosition begin = p;
  TextPosition end = p;
  if (selectUnit_ == SelectUnit::kWords) {
    const auto [b, e] = RunAt(p.line, ColumnUnder(p));
    begin.column = b;
    end.column = e;
  } else if (selectUnit_ == SelectUnit::kLines) {
    begin = TextPosition{p.line, 0};
    end = p.line + 1 < LineCount() ? TextPosition{p.line + 1, 0} : TextPosition{p.line, LineLength(p.line)};
  }
  if (begin < unitStart_) {
    anchor_ = unitEnd_;
    cursor_ = begin;
  } else {
    anchor_ = unitStart_;
    cursor_ = std::max(end, unitEnd_);
  }
  CloseMerging();
  CursorMoved();
}

// ---------------------------------------------------------------------------
// Geometry

int MemoEdit::LineHeight() const { return fontMetrics().lineSpacing(); }

// The contents less the shown scroll bars and the covered corner's row: a
// horizontal bar runs along the bottom left of the corner, a vertical one
// down the right side above it.
QRect MemoEdit::TextViewport() const {
  const QRect contents = contentsRect();
  const int cornerHeight = std::max(0, coveredCorner_.height() - (height() - 1 - contents.bottom()));
  int bottom = cornerHeight;
  if (!hScroll_->isHidden()) bottom = std::max(bottom, hScroll_->sizeHint().height());
  const int right = vScroll_->isHidden() ? 0 : vScroll_->sizeHint().width();
  return contents.adjusted(0, 0, -right, -bottom);
}

QRect MemoEdit::TextArea() const { return TextViewport().adjusted(kMargin, 0, -kMargin, 0); }

QRect MemoEdit::LineRect(int line) const {
  const QRect area = TextArea();
  return QRect(area.left(), area.top() + (line - topLine_) * LineHeight(), area.width(), LineHeight());
}

void MemoEdit::SetCoveredCorner(QSize size) {
  coveredCorner_ = size;
  CursorMoved();
}

// The width the longest line needs, the caret after its end included.
int MemoEdit::LongestLineWidth() {
  if (!longestKnown_) {
    longestLine_ = 0;
    for (const Line& line : lines_) longestLine_ = std::max(longestLine_, Length(line));
    longestKnown_ = true;
  }
  return longestLine_ * CharWidth() + 1;
}

// Shows the scroll bars the text needs at the area's size and places them.
// A bar that shows narrows the room for the text, which may call for the
// other bar as well, so the choice is made twice.
void MemoEdit::LayoutScrollBars() {
  const int longest = LongestLineWidth();
  for (int round = 0; round < 2; ++round) {
    vScroll_->setHidden(LineCount() <= VisibleLines());
    hScroll_->setHidden(longest <= TextArea().width());
  }
  const QRect contents = contentsRect();
  const QRect viewport = TextViewport();
  if (!vScroll_->isHidden()) {
    const int width = vScroll_->sizeHint().width();
    vScroll_->setGeometry(contents.right() - width + 1, contents.top(), width, viewport.height());
  }
  if (!hScroll_->isHidden()) {
    const int height = hScroll_->sizeHint().height();
    const int cornerWidth = std::max(0, coveredCorner_.width() - (width() - 1 - contents.right()));
    const int right = std::max(cornerWidth, vScroll_->isHidden() ? 0 : vScroll_->width());
    hScroll_->setGeometry(contents.left(), contents.bottom() - height + 1, contents.width() - right, height);
  }
}

// The bars show the part of the text in view.
void MemoEdit::SyncScrollBars() {
  syncingBars_ = true;
  vScroll_->setRange(0, std::max(0, LineCount() - VisibleLines()));
  vScroll_->setPageStep(VisibleLines());
  vScroll_->setSingleStep(1);
  vScroll_->setValue(topLine_);
  const int width = std::max(1, TextArea().width());
  hScroll_->setRange(0, std::max(0, LongestLineWidth() - width));
  hScroll_->setPageStep(width);
  hScroll_->setSingleStep(CharWidth());
  hScroll_->setValue(xOffset_);
  syncingBars_ = false;
}

int MemoEdit::VisibleLines() const { return std::max(1, TextArea().height() / LineHeight()); }

int MemoEdit::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))); }

int MemoEdit::XOf(TextPosition p) const { return p.column * CharWidth(); }

int MemoEdit::ColumnAtX(int line, int x) const {
  const int width = CharWidth();
  return std::clamp((x + width / 2) / width, 0, LineLength(line));
}

TextPosition MemoEdit::PositionAt(QPoint point) const {
  const QRect area = TextArea();
  const int dy = point.y() - area.top();
  const int row = dy < 0 ? -1 : dy / LineHeight();
  const int line = std::clamp(topLine_ + row, 0, LineCount() - 1);
  return TextPosition{line, ColumnAtX(line, point.x() - area.left() + xOffset_)};
}

// The column of the character under the mouse at `p` (PositionAt gives the
// nearest boundary).
int MemoEdit::ColumnUnder(TextPosition p) const {
  const int x = XOf(p);
  return p.column > 0 && pressX_ < x ? p.column - 1 : p.column;
}

QRect MemoEdit::CaretRect() const {
  const QRect area = TextArea();
  const int preedit = preedit_.isEmpty() ? 0 : preeditCursor_;
  const int x = area.left() - xOffset_ + XOf(cursor_) + preedit * CharWidth();
  const int y = area.top() + (cursor_.line - topLine_) * LineHeight();
  return QRect(x, y, 1, LineHeight());
}

void MemoEdit::EnsureCursorVisible() {
  const int visible = VisibleLines();
  if (cursor_.line < topLine_) topLine_ = cursor_.line;
  if (cursor_.line >= topLine_ + visible) topLine_ = cursor_.line - visible + 1;
  const int x = XOf(cursor_) + (preedit_.isEmpty() ? 0 : preeditCursor_ * CharWidth());
  const int width = std::max(1, TextArea().width() - 1);
  if (x < xOffset_) xOffset_ = std::max(0, x - width / 3);
  if (x > xOffset_ + width) xOffset_ = x - width + width / 3;
  // Never scrolled past the text's end, unless the text being composed
  // reaches further.
  xOffset_ = std::clamp(xOffset_, 0, std::max({0, LongestLineWidth() - TextArea().width(), x - width}));
  topLine_ = std::clamp(topLine_, 0, std::max(0, LineCount() - visible));
}

void MemoEdit::CursorMoved() {
  LayoutScrollBars();
  EnsureCursorVisible();
  SyncScrollBars();
  update();
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void MemoEdit::Changed() {
  longestKnown_ = false;
  CursorMoved();
  emit textChanged();
}

// ---------------------------------------------------------------------------
// Drawing

// The columns [first, first + count) of `line` as shown: on the caret's
// line the text being composed stands at the caret.
QString MemoEdit::ShownText(int line, int first, int count) const {
  const Line& l = lines_[static_cast<std::size_t>(line)];
  if (preedit_.isEmpty() || line != cursor_.line) return TextOf(Slice(l, first, first + count));
  const int caret = cursor_.column;
  const int composed = static_cast<int>(preedit_.size());
  const int last = first + count;
  QString shown;
  if (first < caret) shown += TextOf(Slice(l, first, std::min(last, caret)));
  if (last > caret && first < caret + composed) {
    const int from = std::max(first, caret) - caret;
    shown += preedit_.mid(from, std::min(last, caret + composed) - caret - from);
  }
  if (last > caret + composed) shown += TextOf(Slice(l, std::max(first, caret + composed) - composed, last - composed));
  return shown;
}

void MemoEdit::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the frame
  QPainter painter(this);
  const QRect area = TextArea();
  painter.setClipRect(TextViewport());
  const int ascent = fontMetrics().ascent();
  const int height = LineHeight();
  const int width = CharWidth();
  // Only the columns in view are drawn, however long a line is.
  const int firstColumn = xOffset_ / width;
  const int columns = area.width() / width + 2;
  const int x0 = area.left() + firstColumn * width - xOffset_;
  const TextPosition from = std::min(anchor_, cursor_);
  const TextPosition to = std::max(anchor_, cursor_);
  const int last = std::min(LineCount() - 1, topLine_ + area.height() / height + 1);
  for (int line = topLine_; line <= last; ++line) {
    const int top = area.top() + (line - topLine_) * height;
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QPoint(x0, top + ascent), ShownText(line, firstColumn, columns));
    if (HasSelection() && line >= from.line && line <= to.line) {
      const int c1 = line == from.line ? from.column : 0;
      // A selected line break shows as one column.
      const int c2 = line == to.line ? to.column : LineLength(line) + 1;
      const int s1 = std::max(c1, firstColumn);
      const int s2 = std::min(c2, firstColumn + columns);
      if (s2 > s1) {
        const QRect band(area.left() + s1 * width - xOffset_, top, (s2 - s1) * width, height);
        painter.fillRect(band, palette().highlight());
        painter.setPen(palette().color(QPalette::HighlightedText));
        const QString selected = TextOf(Slice(lines_[static_cast<std::size_t>(line)], s1, s2));
        painter.drawText(QPoint(band.left(), top + ascent), selected);
      }
    }
  }
  const bool caretInView = cursor_.line >= topLine_ && cursor_.line <= last;
  if (!preedit_.isEmpty() && caretInView) {
    // The text being composed is underlined.
    const int left = area.left() - xOffset_ + XOf(cursor_);
    const int y = area.top() + (cursor_.line - topLine_) * height + ascent + 1;
    painter.fillRect(QRect(left, y, static_cast<int>(preedit_.size()) * width, 1), palette().color(QPalette::Text));
  }
  if (hasFocus() && caretInView) painter.fillRect(CaretRect(), palette().color(QPalette::Text));
  if (dropCaret_.line >= topLine_ && dropCaret_.line <= last) {
    const int x = area.left() - xOffset_ + XOf(dropCaret_);
    painter.fillRect(QRect(x, area.top() + (dropCaret_.line - topLine_) * height, 1, height),
                     palette().color(QPalette::Text));
  }
}

// ---------------------------------------------------------------------------
// Keys

namespace {

bool IsRedoKey(const QKeyEvent* event) {
  if (event->matches(QKeySequence::Redo)) return true;
  // Both usual redo keys work whatever the platform's scheme lists.
  const QKeyCombination combination = event->keyCombination();
  return combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
         combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

// Text that typing puts in: printable, and not a Control shortcut (Control
// with Alt is AltGr on some keyboards).
bool IsTypedText(const QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty()) return false;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c == QLatin1Char('\t'); });
}

// Typing that no shortcut may take: text with no modifier but Shift.
bool IsPlainTyping(const QKeyEvent* event) {
  const Qt::KeyboardModifiers others =
      event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
  return others == Qt::NoModifier && IsTypedText(event);
}

}  // namespace

const MemoEdit::KeyMove* MemoEdit::FindMove(const QKeyEvent* event) {
  static const KeyMove kMoves[] = {
      {QKeySequence::MoveToNextChar, Move::kNextChar, false},
      {QKeySequence::MoveToPreviousChar, Move::kPreviousChar, false},
      {QKeySequence::MoveToNextWord, Move::kNextWord, false},
      {QKeySequence::MoveToPreviousWord, Move::kPreviousWord, false},
      {QKeySequence::MoveToNextLine, Move::kNextLine, false},
      {QKeySequence::MoveToPreviousLine, Move::kPreviousLine, false},
      {QKeySequence::MoveToNextPage, Move::kNextPage, false},
      {QKeySequence::MoveToPreviousPage, Move::kPreviousPage, false},
      {QKeySequence::MoveToStartOfLine, Move::kStartOfLine, false},
      {QKeySequence::MoveToEndOfLine, Move::kEndOfLine, false},
      {QKeySequence::MoveToStartOfBlock, Move::kStartOfLine, false},
      {QKeySequence::MoveToEndOfBlock, Move::kEndOfLine, false},
      {QKeySequence::MoveToStartOfDocument, Move::kStartOfDocument, false},
      {QKeySequence::MoveToEndOfDocument, Move::kEndOfDocument, false},
      {QKeySequence::SelectNextChar, Move::kNextChar, true},
      {QKeySequence::SelectPreviousChar, Move::kPreviousChar, true},
      {QKeySequence::SelectNextWord, Move::kNextWord, true},
      {QKeySequence::SelectPreviousWord, Move::kPreviousWord, true},
      {QKeySequence::SelectNextLine, Move::kNextLine, true},
      {QKeySequence::SelectPreviousLine, Move::kPreviousLine, true},
      {QKeySequence::SelectNextPage, Move::kNextPage, true},
      {QKeySequence::SelectPreviousPage, Move::kPreviousPage, true},
      {QKeySequence::SelectStartOfLine, Move::kStartOfLine, true},
      {QKeySequence::SelectEndOfLine, Move::kEndOfLine, true},
      {QKeySequence::SelectStartOfBlock, Move::kStartOfLine, true},
      {QKeySequence::SelectEndOfBlock, Move::kEndOfLine, true},
      {QKeySequence::SelectStartOfDocument, Move::kStartOfDocument, true},
      {QKeySequence::SelectEndOfDocument, Move::kEndOfDocument, true},
  };
  const auto found = std::find_if(std::begin(kMoves), std::end(kMoves),
                                  [&](const KeyMove& m) { return event->matches(m.key); });
  return found == std::end(kMoves) ? nullptr : found;
}

// The edits that Backspace, Delete and their word forms make.
bool MemoEdit::DeleteByKey(const QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  Move move;
  EditKind kind;
  if (event->matches(QKeySequence::DeleteStartOfWord)) {
    move = Move::kPreviousWord;
    kind = EditKind::kOther;
  } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
    move = Move::kNextWord;
    kind = EditKind::kOther;
  } else if (event->key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
    move = Move::kPreviousChar;
    kind = EditKind::kBackspace;
  } else if (event->matches(QKeySequence::Delete)) {
    move = Move::kNextChar;
    kind = EditKind::kDelete;
  } else {
    return false;
  }
  if (HasSelection()) {
    DeleteSelectedText();
  } else {
    Edit(cursor_, Moved(cursor_, move), Fragment{}, kind);
  }
  return true;
}

bool MemoEdit::IsEditingKey(const QKeyEvent* event) {
  static const QKeySequence::StandardKey kKeys[] = {
      QKeySequence::Undo, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll,
      QKeySequence::Delete, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
      QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator,
  };
  return IsRedoKey(event) || FindMove(event) != nullptr || IsPlainTyping(event) ||
         std::any_of(std::begin(kKeys), std::end(kKeys),
                     [&](QKeySequence::StandardKey k) { return event->matches(k); });
}

bool MemoEdit::event(QEvent* event) {
  // The editing keys are the text area's own while it has the focus, even
  // where a window shortcut uses the same key; undo and redo only while
  // there is typing of its own to take back or forward.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool undoKey = key->matches(QKeySequence::Undo);
    const bool redoKey = IsRedoKey(key);
    if ((undoKey && !HasOwnUndo()) || (redoKey && !HasOwnRedo())) return QFrame::event(event);
    if (undoKey || redoKey || IsEditingKey(key)) {
      event->accept();
      return true;
    }
  }
  return QFrame::event(event);
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
  // Without typing of its own to take back, the keys do nothing here even
  // when the picture has nothing to undo either; the context menu still
  // undoes a whole text.
  if (event->matches(QKeySequence::Undo)) {
    if (HasOwnUndo()) undo();
    return;
  }
  if (IsRedoKey(event)) {
    if (HasOwnRedo()) redo();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) return selectAll();
  if (event->matches(QKeySequence::Copy)) return copy();
  if (event->matches(QKeySequence::Cut)) return cut();
  if (event->matches(QKeySequence::Paste)) return paste();
  if (DeleteByKey(event)) return;
  if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
    return Edit(anchor_, cursor_, FragmentOf(QStringLiteral("\n")), EditKind::kTyping);
  }
  if (const KeyMove* move = FindMove(event)) return MoveCaret(move->move, move->select);
  if (IsTypedText(event)) return Edit(anchor_, cursor_, FragmentOf(event->text()), EditKind::kTyping);
  QFrame::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// Input methods

void MemoEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  // A composition that begins over a selection replaces it, as typing does.
  if (!commit.isEmpty() || event->replacementLength() > 0 || (HasSelection() && !event->preeditString().isEmpty())) {
    TextPosition from = std::min(anchor_, cursor_);
    TextPosition to = std::max(anchor_, cursor_);
    if (!HasSelection() && event->replacementLength() > 0) {
      // The input method replaces text next to the caret, on its line.
      const int length = LineLength(cursor_.line);
      from.column = std::clamp(cursor_.column + event->replacementStart(), 0, length);
      to.column = std::clamp(from.column + event->replacementLength(), from.column, length);
    }
    Edit(from, to, FragmentOf(commit), EditKind::kTyping);
  }
  preedit_ = event->preeditString();
  preeditCursor_ = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) {
      preeditCursor_ = std::clamp(attribute.start, 0, static_cast<int>(preedit_.size()));
    }
  }
  EnsureCursorVisible();
  update();
  event->accept();
}

// The input method sees the caret's line, or the part of a long line around
// the caret; a selection reaching further ends at that part's edge.
QVariant MemoEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  const Line& line = lines_[static_cast<std::size_t>(cursor_.line)];
  const int start = std::max(0, cursor_.column - kSurroundingReach);
  const int end = std::min(Length(line), cursor_.column + kSurroundingReach);
  const int anchor = anchor_.line == cursor_.line ? std::clamp(anchor_.column, start, end) : cursor_.column;
  switch (query) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return CaretRect();
    case Qt::ImFont:
      return font();
    case Qt::ImHints:
      return static_cast<int>(inputMethodHints() | Qt::ImhMultiLine);
    case Qt::ImCursorPosition:
      return cursor_.column - start;
    case Qt::ImAnchorPosition:
      return anchor - start;
    case Qt::ImSurroundingText:
      return TextOf(Slice(line, start, end));
    case Qt::ImTextBeforeCursor:
      return TextOf(Slice(line, start, cursor_.column));
    case Qt::ImTextAfterCursor:
      return TextOf(Slice(line, cursor_.column, end));
    case Qt::ImCurrentSelection:
      return TextOf(Slice(line, std::min(anchor, cursor_.column), std::max(anchor, cursor_.column)));
    default:
      return QFrame::inputMethodQuery(query);
  }
}

// ---------------------------------------------------------------------------
// Mouse

void MemoEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
  if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
  const QPoint point = event->position().toPoint();
  pressX_ = point.x() - TextArea().left() + xOffset_;
  const TextPosition p = PositionAt(point);
  wantedX_ = -1;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  // A third click soon after a double-click selects the line.
  if (doubleClickTimer_.isValid() && doubleClickTimer_.elapsed() < QApplication::doubleClickInterval() &&
      (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
    doubleClickTimer_.invalidate();
    selectUnit_ = SelectUnit::kLines;
    unitStart_ = unitEnd_ = TextPosition{p.line, 0};
    ExtendByUnit(p);
    unitEnd_ = cursor_;
    return;
  }
  selectUnit_ = SelectUnit::kCharacters;
  if (!shift && IsInSelection(p)) {
    // Perhaps the start of dragging the selection; a click without moving
    // places the caret on release.
    mayDrag_ = true;
    pressPoint_ = point;
    return;
  }
  SetCursorPosition(p, shift);
}

void MemoEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint point = event->position().toPoint();
  if (mayDrag_) {
    if ((point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
      mayDrag_ = false;
      StartDrag();
    }
    return;
  }
  pressX_ = point.x() - TextArea().left() + xOffset_;
  const TextPosition p = PositionAt(point);
  if (selectUnit_ == SelectUnit::kCharacters) return SetCursorPosition(p, true);
  ExtendByUnit(p);
}

void MemoEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && mayDrag_) {
    mayDrag_ = false;
    wantedX_ = -1;
    SetCursorPosition(PositionAt(event->position().toPoint()));
  }
  QFrame::mouseReleaseEvent(event);
}

void MemoEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QFrame::mouseDoubleClickEvent(event);
  mayDrag_ = false;
  const QPoint point = event->position().toPoint();
  pressX_ = point.x() - TextArea().left() + xOffset_;
  const TextPosition p = PositionAt(point);
  const auto [begin, end] = RunAt(p.line, ColumnUnder(p));
  selectUnit_ = SelectUnit::kWords;
  unitStart_ = TextPosition{p.line, begin};
  unitEnd_ = TextPosition{p.line, end};
  anchor_ = unitStart_;
  cursor_ = unitEnd_;
  doubleClickTimer_.start();
  doubleClickPoint_ = point;
  CloseMerging();
  CursorMoved();
}

void MemoEdit::wheelEvent(QWheelEvent* event) {
  const QPoint steps = event->angleDelta() / 40;  // three lines a notch
  const bool sideways = steps.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
  if (sideways) {
    const int delta = steps.x() != 0 ? steps.x() : steps.y();
    xOffset_ = std::clamp(xOffset_ - delta * fontMetrics().averageCharWidth(), 0, hScroll_->maximum());
  } else {
    topLine_ = std::clamp(topLine_ - steps.y(), 0, vScroll_->maximum());
  }
  SyncScrollBars();
  update();
  event->accept();
}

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
  LayoutScrollBars();
  EnsureCursorVisible();
  SyncScrollBars();
}

// ---------------------------------------------------------------------------
// Context menu

QMenu* MemoEdit::createStandardContextMenu() {
  auto* menu = new QMenu(this);
  const auto add = [&](const QString& text, QKeySequence::StandardKey key, const char* name, bool enabled,
                       void (MemoEdit::*command)()) {
    QString label = text;
    if (const QKeySequence shortcut(key); !shortcut.isEmpty()) {
      label += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
    }
    QAction* action = menu->addAction(label, this, command);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
  };
  const bool selection = HasSelection();
  add(tr("&Undo"), QKeySequence::Undo, "edit-undo", isUndoAvailable(), &MemoEdit::undo);
  add(tr("&Redo"), QKeySequence::Redo, "edit-redo", isRedoAvailable(), &MemoEdit::redo);
  menu->addSeparator();
  add(tr("Cu&t"), QKeySequence::Cut, "edit-cut", selection, &MemoEdit::cut);
  add(tr("&Copy"), QKeySequence::Copy, "edit-copy", selection, &MemoEdit::copy);
  add(tr("&Paste"), QKeySequence::Paste, "edit-paste", ClipboardHasText(), &MemoEdit::paste);
  add(tr("Delete"), QKeySequence::Delete, "edit-delete", selection, &MemoEdit::DeleteSelectedText);
  menu->addSeparator();
  add(tr("Select All"), QKeySequence::SelectAll, "select-all", End() != TextPosition{} && !IsAllSelected(),
      &MemoEdit::selectAll);
  return menu;
}

void MemoEdit::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard the menu opens at the caret.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(CaretRect().bottomLeft())
                                                                    : event->globalPos();
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
  event->accept();
}

// ---------------------------------------------------------------------------
// Drag and drop

void MemoEdit::StartDrag() {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/plain"), SelectedCrLfUtf8());
  auto* drag = new QDrag(this);  // deleted by Qt when the drag ends
  drag->setMimeData(data);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  // A move into this text area was made by its drop; a move elsewhere takes
  // the text out here.
  if (action == Qt::MoveAction && drag->target() != this) DeleteSelectedText();
}

void MemoEdit::dragEnterEvent(QDragEnterEvent* event) {
  // Dropped files are opened by the window, not written into the text as
  // their names.
  if (event->mimeData()->hasText() && !event->mimeData()->hasUrls()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void MemoEdit::dragMoveEvent(QDragMoveEvent* event) {
  const TextPosition p = PositionAt(event->position().toPoint());
  const bool own = event->source() == this;
  // The selection cannot go into itself.
  if (!event->mimeData()->hasText() || event->mimeData()->hasUrls() || (own && IsInSelection(p))) {
    dropCaret_ = TextPosition{-1, -1};
    event->ignore();
  } else {
    dropCaret_ = p;
    event->acceptProposedAction();
  }
  update();
}

void MemoEdit::dragLeaveEvent(QDragLeaveEvent* event) {
  dropCaret_ = TextPosition{-1, -1};
  update();
  QFrame::dragLeaveEvent(event);
}

void MemoEdit::dropEvent(QDropEvent* event) {
  dropCaret_ = TextPosition{-1, -1};
  const TextPosition at = PositionAt(event->position().toPoint());
  if (event->source() == this && event->dropAction() == Qt::MoveAction) {
    if (IsInSelection(at)) return event->ignore();
    MoveSelectedText(at);
  } else {
    QByteArray utf8;
    if (!MimeText(event->mimeData(), &utf8)) return event->ignore();
    // The dropped text goes in at the drop point and stays selected.
    Fragment text = FragmentOfUtf8(utf8);
    const TextPosition end = After(at, text);
    Edit(at, at, std::move(text), EditKind::kOther);
    anchor_ = at;
    cursor_ = end;
    CursorMoved();
  }
  event->acceptProposedAction();
  setFocus();
}

// One step: the text from the nearer edge of the selection to `at` is
// replaced with the same text rearranged.
void MemoEdit::MoveSelectedText(TextPosition at) {
  at = Clamp(at);
  if (!HasSelection() || IsInSelection(at)) return;
  const TextPosition from = std::min(anchor_, cursor_);
  const TextPosition to = std::max(anchor_, cursor_);
  Fragment moved = CopyOf(from, to);
  if (at < from) {
    Fragment text = moved;
    Append(text, CopyOf(at, from));
    const TextPosition end = After(at, moved);
    Edit(at, to, std::move(text), EditKind::kOther);
    anchor_ = at;
    cursor_ = end;
  } else {
    Fragment text = CopyOf(to, at);
    const TextPosition begin = After(from, text);
    Append(text, std::move(moved));
    Edit(from, at, std::move(text), EditKind::kOther);
    anchor_ = begin;
  }
  CursorMoved();
}

}  // namespace tessaline
