// Memo1's text and its undo history: lines kept as views into shared
// buffers until edited, the one routine that swaps a range of the text for a
// fragment, and the steps that swap it back.

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMimeData>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>

#include "ui/form/memo_edit.h"

namespace tessaline {
namespace {

// A pasted text this large is kept in one buffer with its lines as views
// into it, as a written statement is; a smaller one becomes a QString a
// line.
constexpr std::size_t kSharedTextBytes = 64 * 1024;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLatin1String Latin1(std::string_view ascii) {
  return QLatin1String(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

bool IsAscii(std::string_view text) {
  std::uint64_t bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    bits |= word;
  }
  for (; i < text.size(); ++i) bits |= static_cast<unsigned char>(text[i]);
  return (bits & 0x8080808080808080u) == 0;
}

// Where `c` first stands in [from, to) of `text`, or `to`.
std::size_t Find(std::string_view text, char c, std::size_t from, std::size_t to) {
  if (from >= to) return to;
  const void* found = std::memchr(text.data() + from, c, to - from);
  return found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : to;
}

std::size_t Find(QStringView text, char c, std::size_t from, std::size_t to) {
  if (from >= to) return to;
  const qsizetype found =
      text.sliced(static_cast<qsizetype>(from), static_cast<qsizetype>(to - from)).indexOf(QLatin1Char(c));
  return found < 0 ? to : from + static_cast<std::size_t>(found);
}

// Calls `line(begin, end)` for every line of `text`; CR LF, LF and a lone CR
// each end a line, and the text after the last break is a line too (empty
// when the text ends with a break). Each break is looked for once, so a text
// of any size is split in one pass.
template <typename View, typename LineFn>
void ForEachLine(View text, LineFn line) {
  const std::size_t size = static_cast<std::size_t>(text.size());
  std::size_t begin = 0;
  for (;;) {
    const std::size_t lf = Find(text, '\n', begin, size);
    std::size_t end = lf;
    if (lf < size && end > begin && text[end - 1] == '\r') --end;
    for (std::size_t cr; (cr = Find(text, '\r', begin, end)) < end; begin = cr + 1) line(begin, cr);
    line(begin, end);
    if (lf == size) return;
    begin = lf + 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Lines and fragments

MemoEdit::Line MemoEdit::OwnLine(QString text) { return Line{{}, std::move(text), true}; }

MemoEdit::Line MemoEdit::ViewLine(std::string_view ascii) { return Line{ascii, QString(), false}; }

int MemoEdit::Length(const Line& line) {
  return line.own ? static_cast<int>(line.text.size()) : static_cast<int>(line.ascii.size());
}

QString MemoEdit::TextOf(const Line& line) { return line.own ? line.text : QString(Latin1(line.ascii)); }

QChar MemoEdit::CharAt(const Line& line, int column) {
  if (line.own) return line.text.at(column);
  return QChar(static_cast<unsigned char>(line.ascii[static_cast<std::size_t>(column)]));
}

MemoEdit::Line MemoEdit::Slice(const Line& line, int begin, int end) {
  const int length = Length(line);
  begin = std::clamp(begin, 0, length);
  end = std::clamp(end, begin, length);
  if (begin == 0 && end == length) return line;
  if (begin == end) return Line{};
  if (!line.own) {
    return ViewLine(line.ascii.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
  }
  return OwnLine(line.text.mid(begin, end - begin));
}

MemoEdit::Line MemoEdit::Joined(Line first, Line second) {
  if (Length(second) == 0) return first;
  if (Length(first) == 0) return second;
  if (second.own && Length(first) < Length(second)) {
    // A short head onto a long line, as a run of Backspace gathers what it
    // took: QString keeps room at the front, so this costs the head alone.
    second.text.prepend(TextOf(first));
    return second;
  }
  QString text = first.own ? std::move(first.text) : QString(Latin1(first.ascii));
  if (second.own) {
    text += second.text;
  } else {
    text += Latin1(second.ascii);
  }
  return OwnLine(std::move(text));
}

MemoEdit::Fragment MemoEdit::FragmentOf(const QString& text) {
  Fragment fragment;
  ForEachLine(QStringView(text), [&](std::size_t begin, std::size_t end) {
    fragment.lines.push_back(
        OwnLine(text.mid(static_cast<qsizetype>(begin), static_cast<qsizetype>(end - begin))));
  });
  return fragment;
}

MemoEdit::Fragment MemoEdit::FragmentOfUtf8(const QByteArray& utf8) {
  const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  Fragment fragment;
  if (text.size() < kSharedTextBytes) {
    ForEachLine(text, [&](std::size_t begin, std::size_t end) {
      fragment.lines.push_back(OwnLine(FromUtf8(text.substr(begin, end - begin))));
    });
    return fragment;
  }
  // The lines go into one buffer without their breaks, as a statement's do.
  auto buffer = std::make_shared<StatementLines>();
  char* out = buffer->Allocate(text.size(), 0);  // the line ends grow as found
  std::size_t length = 0;
  ForEachLine(text, [&](std::size_t begin, std::size_t end) {
    std::memcpy(out + length, text.data() + begin, end - begin);
    length += end - begin;
    buffer->EndLineAt(length);
  });
  buffer->SetLength(length);
  const bool ascii = IsAscii(buffer->Text());
  fragment.lines.reserve(buffer->size());
  for (std::size_t i = 0; i < buffer->size(); ++i) {
    const std::string_view line = (*buffer)[i];
    fragment.lines.push_back(ascii || IsAscii(line) ? ViewLine(line) : OwnLine(FromUtf8(line)));
  }
  fragment.buffers.push_back(std::move(buffer));
  return fragment;
}

void MemoEdit::Append(Fragment& fragment, Fragment tail) {
  if (fragment.lines.empty()) {
    fragment = std::move(tail);
    return;
  }
  if (tail.lines.empty()) return;
  fragment.lines.back() = Joined(std::move(fragment.lines.back()), std::move(tail.lines.front()));
  fragment.lines.insert(fragment.lines.end(), std::make_move_iterator(tail.lines.begin() + 1),
                        std::make_move_iterator(tail.lines.end()));
  for (Buffer& buffer : tail.buffers) {
    if (std::find(fragment.buffers.begin(), fragment.buffers.end(), buffer) == fragment.buffers.end()) {
      fragment.buffers.push_back(std::move(buffer));
    }
  }
}

bool MemoEdit::IsEmpty(const Fragment& fragment) {
  return fragment.lines.empty() || (fragment.lines.size() == 1 && Length(fragment.lines.front()) == 0);
}

std::size_t MemoEdit::BytesOf(const Fragment& fragment) {
  std::size_t bytes = fragment.lines.size() * sizeof(Line);
  for (const Line& line : fragment.lines) {
    bytes += line.own ? static_cast<std::size_t>(line.text.size()) * sizeof(QChar) : line.ascii.size();
  }
  return bytes;
}

TextPosition MemoEdit::After(TextPosition at, const Fragment& text) {
  if (text.lines.empty()) return at;
  if (text.lines.size() == 1) return TextPosition{at.line, at.column + Length(text.lines[0])};
  return TextPosition{at.line + static_cast<int>(text.lines.size()) - 1, Length(text.lines.back())};
}

MemoEdit::Buffers MemoEdit::Referenced(const std::vector<Line>& lines, const Buffers& among) {
  Buffers found;
  if (among.empty()) return found;
  const std::less<const char*> before;
  for (const Line& line : lines) {
    if (line.own || line.ascii.empty()) continue;
    const char* p = line.ascii.data();
    for (const Buffer& buffer : among) {
      const std::string_view text = buffer->Text();
      if (!before(p, text.data()) && before(p, text.data() + text.size())) {
        if (std::find(found.begin(), found.end(), buffer) == found.end()) found.push_back(buffer);
        break;
      }
    }
    if (found.size() == among.size()) break;
  }
  return found;
}

// ---------------------------------------------------------------------------
// The text

QString MemoEdit::LineText(int line) const { return TextOf(lines_[static_cast<std::size_t>(line)]); }

QString MemoEdit::toPlainText() const {
  qsizetype size = 0;
  for (const Line& line : lines_) size += Length(line) + 1;
  QString text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += QLatin1Char('\n');
    const Line& line = lines_[i];
    if (line.own) {
      text += line.text;
    } else {
      text += Latin1(line.ascii);
    }
  }
  return text;
}

MemoEdit::Fragment MemoEdit::CopyOf(TextPosition from, TextPosition to) const {
  Fragment out;
  const Line& first = lines_[static_cast<std::size_t>(from.line)];
  if (from.line == to.line) {
    out.lines.push_back(Slice(first, from.column, to.column));
  } else {
    out.lines.reserve(static_cast<std::size_t>(to.line - from.line + 1));
    out.lines.push_back(Slice(first, from.column, Length(first)));
    for (int i = from.line + 1; i < to.line; ++i) out.lines.push_back(lines_[static_cast<std::size_t>(i)]);
    out.lines.push_back(Slice(lines_[static_cast<std::size_t>(to.line)], 0, to.column));
  }
  out.buffers = Referenced(out.lines, buffers_);
  return out;
}

QString MemoEdit::SelectedText() const {
  const Fragment selected = CopyOf(std::min(anchor_, cursor_), std::max(anchor_, cursor_));
  qsizetype size = 0;
  for (const Line& line : selected.lines) size += Length(line) + 1;
  QString text;
  text.reserve(size);
  for (std::size_t i = 0; i < selected.lines.size(); ++i) {
    if (i > 0) text += QLatin1Char('\n');
    text += TextOf(selected.lines[i]);
  }
  return text;
}

// The clipboard's form: UTF-8 with CR LF breaks, unedited lines copied as
// they are.
QByteArray MemoEdit::SelectedCrLfUtf8() const {
  const Fragment selected = CopyOf(std::min(anchor_, cursor_), std::max(anchor_, cursor_));
  qsizetype size = 0;
  for (const Line& line : selected.lines) size += Length(line) + 2;
  QByteArray text;
  text.reserve(size);
  for (std::size_t i = 0; i < selected.lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    const Line& line = selected.lines[i];
    if (line.own) {
      text += line.text.toUtf8();
    } else {
      text.append(line.ascii.data(), static_cast<qsizetype>(line.ascii.size()));
    }
  }
  return text;
}

// Takes the text between `from` and `to` (from <= to, both in the text) out
// of the lines and returns it.
MemoEdit::Fragment MemoEdit::Take(TextPosition from, TextPosition to) {
  Fragment out;
  if (from == to) {
    out.lines.emplace_back();
    return out;
  }
  if (from == TextPosition{} && to == End()) {
    // The whole text: its lines move out as they are.
    out.lines = std::move(lines_);
    out.buffers = std::move(buffers_);
    lines_.assign(1, Line{});
    buffers_.clear();
    return out;
  }
  Line& first = lines_[static_cast<std::size_t>(from.line)];
  if (from.line == to.line) {
    out.lines.push_back(Slice(first, from.column, to.column));
    if (first.own) {
      first.text.remove(from.column, to.column - from.column);
    } else {
      first = Joined(Slice(first, 0, from.column), Slice(first, to.column, Length(first)));
    }
    out.buffers = Referenced(out.lines, buffers_);
    return out;
  }
  out.lines.reserve(static_cast<std::size_t>(to.line - from.line + 1));
  out.lines.push_back(Slice(first, from.column, Length(first)));
  for (int i = from.line + 1; i < to.line; ++i) out.lines.push_back(std::move(lines_[static_cast<std::size_t>(i)]));
  Line& last = lines_[static_cast<std::size_t>(to.line)];
  out.lines.push_back(Slice(last, 0, to.column));
  first = Joined(Slice(first, 0, from.column), Slice(last, to.column, Length(last)));
  lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
  out.buffers = Referenced(out.lines, buffers_);
  DropUnusedBuffers();
  return out;
}

// Puts `text` in at `at` and returns where it ends.
TextPosition MemoEdit::Put(TextPosition at, Fragment text) {
  if (text.lines.empty()) text.lines.emplace_back();
  if (lines_.size() == 1 && Length(lines_[0]) == 0) {
    // Into an empty text: the lines as they are.
    lines_ = std::move(text.lines);
    buffers_ = std::move(text.buffers);
    return End();
  }
  for (Buffer& buffer : text.buffers) {
    if (std::find(buffers_.begin(), buffers_.end(), buffer) == buffers_.end()) buffers_.push_back(std::move(buffer));
  }
  Line& line = lines_[static_cast<std::size_t>(at.line)];
  if (text.lines.size() == 1) {
    const Line& piece = text.lines.front();
    const int length = Length(piece);
    if (length == 0) return at;
    if (line.own) {
      line.text.insert(at.column, TextOf(piece));
    } else {
      line = Joined(Joined(Slice(line, 0, at.column), piece), Slice(line, at.column, Length(line)));
    }
    return TextPosition{at.line, at.column + length};
  }
  const TextPosition end = After(at, text);
  Line tail = Slice(line, at.column, Length(line));
  line = Joined(Slice(line, 0, at.column), std::move(text.lines.front()));
  text.lines.back() = Joined(std::move(text.lines.back()), std::move(tail));
  lines_.insert(lines_.begin() + at.line + 1, std::make_move_iterator(text.lines.begin() + 1),
                std::make_move_iterator(text.lines.end()));
  return end;
}

// Lets go of the buffers that no line points into any longer (the history
// keeps its own hold on those it needs).
void MemoEdit::DropUnusedBuffers() {
  if (!buffers_.empty()) buffers_ = Referenced(lines_, buffers_);
}

// ---------------------------------------------------------------------------
// Changes and their history

void MemoEdit::Edit(TextPosition from, TextPosition to, Fragment text, EditKind kind) {
  from = Clamp(from);
  to = Clamp(to);
  if (to < from) std::swap(from, to);
  if (from == to && IsEmpty(text)) return;
  Step step;
  step.from = from;
  step.anchorBefore = anchor_;
  step.cursorBefore = cursor_;
  step.kind = kind;
  step.other = Take(from, to);
  step.to = Put(from, std::move(text));
  cursor_ = anchor_ = kind == EditKind::kReplaceAll ? TextPosition{} : step.to;
  wantedX_ = -1;
  Record(std::move(step), to);
  Changed();
}

void MemoEdit::ReplaceAll(Fragment text) {
  if (!preedit_.isEmpty()) {
    preedit_.clear();
    QGuiApplication::inputMethod()->reset();
  }
  topLine_ = xOffset_ = 0;
  if (IsEmpty(text) && lines_.size() == 1 && Length(lines_[0]) == 0) {
    cursor_ = anchor_ = TextPosition{};
    return Changed();
  }
  Edit(TextPosition{}, End(), std::move(text), EditKind::kReplaceAll);
}

bool MemoEdit::HasOwnUndo() const { return !undo_.empty() && undo_.back().kind != EditKind::kReplaceAll; }
bool MemoEdit::HasOwnRedo() const { return !redo_.empty() && redo_.back().kind != EditKind::kReplaceAll; }

// Adds a change to the history, or lets the latest step take it in: a run
// of typing, of Backspace or of Delete is one step, and a whole text that
// follows clearing the text is one replacement with it. `takenTo` is where
// the changed range ended before the change.
void MemoEdit::Record(Step step, TextPosition takenTo) {
  const bool hadUndo = isUndoAvailable();
  const bool hadRedo = isRedoAvailable();
  for (const Step& dropped : redo_) historyBytes_ -= dropped.bytes;
  redo_.clear();
  bool merged = false;
  if (merging_ && !undo_.empty() && undo_.back().kind == step.kind) {
    Step& last = undo_.back();
    switch (step.kind) {
      case EditKind::kTyping:
        if (IsEmpty(step.other) && step.from == last.to) {
          last.to = step.to;
          merged = true;
        }
        break;
      case EditKind::kBackspace:
        if (step.from == step.to && last.from == last.to && takenTo == last.from) {
          Fragment taken = std::move(step.other);
          Append(taken, std::move(last.other));
          SetStepOther(last, std::move(taken));
          last.from = last.to = step.from;
          merged = true;
        }
        break;
      case EditKind::kDelete:
        if (step.from == step.to && last.from == last.to && step.from == last.from) {
          Fragment taken = std::move(last.other);
          Append(taken, std::move(step.other));
          SetStepOther(last, std::move(taken));
          merged = true;
        }
        break;
      case EditKind::kReplaceAll:
        // The latest step left the text empty and nothing came between.
        if (IsEmpty(step.other)) {
          last.to = step.to;
          merged = true;
        }
        break;
      case EditKind::kOther:
        break;
    }
  }
  if (!merged) {
    step.bytes = BytesOf(step.other);
    historyBytes_ += step.bytes;
    undo_.push_back(std::move(step));
  }
  merging_ = true;
  TrimHistory();
  HistoryChanged(hadUndo, hadRedo);
}

// Swaps the step's text with the text in its range.
void MemoEdit::Apply(Step& step) {
  Fragment current = Take(step.from, step.to);
  step.to = Put(step.from, std::move(step.other));
  SetStepOther(step, std::move(current));
}

void MemoEdit::SetStepOther(Step& step, Fragment other) {
  historyBytes_ -= step.bytes;
  step.other = std::move(other);
  step.bytes = BytesOf(step.other);
  historyBytes_ += step.bytes;
}

// Drops the oldest steps, and then the farthest redo steps, until the
// history is within its bounds.
void MemoEdit::TrimHistory() {
  while (!undo_.empty() || !redo_.empty()) {
    const bool over = static_cast<int>(undo_.size() + redo_.size()) > maxSteps_ || historyBytes_ > maxBytes_;
    if (!over) break;
    std::deque<Step>& from = undo_.empty() ? redo_ : undo_;
    historyBytes_ -= from.front().bytes;
    from.pop_front();
  }
}

void MemoEdit::HistoryChanged(bool hadUndo, bool hadRedo) {
  if (hadUndo != isUndoAvailable()) emit undoAvailable(isUndoAvailable());
  if (hadRedo != isRedoAvailable()) emit redoAvailable(isRedoAvailable());
}

void MemoEdit::SetHistoryLimits(int steps, std::size_t bytes) {
  const bool hadUndo = isUndoAvailable();
  const bool hadRedo = isRedoAvailable();
  maxSteps_ = std::max(0, steps);
  maxBytes_ = bytes;
  TrimHistory();
  HistoryChanged(hadUndo, hadRedo);
}

void MemoEdit::undo() {
  if (undo_.empty()) return;
  const bool hadUndo = isUndoAvailable();
  const bool hadRedo = isRedoAvailable();
  Step step = std::move(undo_.back());
  undo_.pop_back();
  Apply(step);
  anchor_ = Clamp(step.anchorBefore);
  cursor_ = Clamp(step.cursorBefore);
  redo_.push_back(std::move(step));
  merging_ = false;
  wantedX_ = -1;
  TrimHistory();
  HistoryChanged(hadUndo, hadRedo);
  Changed();
}

void MemoEdit::redo() {
  if (redo_.empty()) return;
  const bool hadUndo = isUndoAvailable();
  const bool hadRedo = isRedoAvailable();
  Step step = std::move(redo_.back());
  redo_.pop_back();
  Apply(step);
  cursor_ = anchor_ = step.kind == EditKind::kReplaceAll ? TextPosition{} : step.to;
  undo_.push_back(std::move(step));
  merging_ = false;
  wantedX_ = -1;
  TrimHistory();
  HistoryChanged(hadUndo, hadRedo);
  Changed();
}

// ---------------------------------------------------------------------------
// Whole texts and the clipboard

void MemoEdit::setPlainText(const QString& text) { ReplaceAll(FragmentOf(text)); }

void MemoEdit::SetLines(StatementLines lines) {
  auto buffer = std::make_shared<const StatementLines>(std::move(lines));
  // A written statement is plain ASCII; then one look at the whole text
  // spares looking at each line.
  const bool ascii = IsAscii(buffer->Text());
  Fragment text;
  text.lines.reserve(buffer->size() + 1);
  for (std::size_t i = 0; i < buffer->size(); ++i) {
    const std::string_view line = (*buffer)[i];
    text.lines.push_back(ascii || IsAscii(line) ? ViewLine(line) : OwnLine(FromUtf8(line)));
  }
  text.lines.emplace_back();  // after the last line's break
  text.buffers.push_back(std::move(buffer));
  ReplaceAll(std::move(text));
}

void MemoEdit::clear() { ReplaceAll(Fragment{}); }

void MemoEdit::InsertText(const QString& text) { Edit(anchor_, cursor_, FragmentOf(text), EditKind::kOther); }

void MemoEdit::DeleteSelectedText() {
  if (HasSelection()) Edit(anchor_, cursor_, Fragment{}, EditKind::kOther);
}

void MemoEdit::copy() {
  if (!HasSelection()) return;
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/plain"), SelectedCrLfUtf8());  // read as UTF-8
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes it
}

void MemoEdit::cut() {
  if (!HasSelection()) return;
  copy();
  DeleteSelectedText();
}

// A text offered as plain text, as UTF-8: the bytes as they are where they
// come as such, which spares decoding a large statement and encoding it
// again.
bool MemoEdit::MimeText(const QMimeData* data, QByteArray* utf8) {
  if (data == nullptr || !data->hasText()) return false;
  const QString plain = QStringLiteral("text/plain");
  const QString plainUtf8 = QStringLiteral("text/plain;charset=utf-8");
  if (data->hasFormat(plainUtf8)) {
    *utf8 = data->data(plainUtf8);
  } else if (data->hasFormat(plain)) {
    *utf8 = data->data(plain);
  } else {
    *utf8 = data->text().toUtf8();
  }
  return true;
}

void MemoEdit::paste() {
  QByteArray utf8;
  if (MimeText(QGuiApplication::clipboard()->mimeData(), &utf8)) {
    Edit(anchor_, cursor_, FragmentOfUtf8(utf8), EditKind::kOther);
  }
}

bool MemoEdit::ClipboardHasText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

}  // namespace tessaline
