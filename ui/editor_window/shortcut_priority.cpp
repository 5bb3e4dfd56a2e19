/*
 * Decides whether a key pressed in a text field goes first to the field or to the window's
 * shortcuts. Qt sends the focused widget a ShortcutOverride event before it matches shortcuts; the
 * filter catches it and judges the key together with the field's own undo and redo state.
 */
#include "ui/editor_window/shortcut_priority.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "ui/form/memo_edit.h"

namespace tessaline {
namespace {

bool IsRedo(const QKeyEvent& key) {
  return key.matches(QKeySequence::Redo) || key.keyCombination() == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z) ||
         key.keyCombination() == (Qt::CTRL | Qt::Key_Y);
}

}  // namespace

bool IsTextEditingKey(const QKeyEvent& key, bool canUndo, bool canRedo) {
  // With nothing to undo in the field, Ctrl+Z returns false here and so goes to the window's
  // shortcuts first.
  if (key.matches(QKeySequence::Undo)) return canUndo;
  if (IsRedo(key)) return canRedo;
  // Keypad keys carry an extra modifier; dropping it lets keypad Enter and arrows pass the
  // comparisons below.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  const bool command = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  const int k = key.key();
  static const int kMoves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down,
                               Qt::Key_Home, Qt::Key_End,   Qt::Key_PageUp, Qt::Key_PageDown};
  if (std::find(std::begin(kMoves), std::end(kMoves), k) != std::end(kMoves)) {
    return (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier;
  }
  if (k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Return || k == Qt::Key_Enter) {
    return (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier;
  }
  if (k == Qt::Key_Insert) return modifiers == Qt::ShiftModifier || modifiers == Qt::ControlModifier;
  // The match is exact: Ctrl+C stays with the field, while Ctrl+Shift+C falls through and is
  // refused by the last test.
  if (modifiers == Qt::ControlModifier && (k == Qt::Key_A || k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_V)) {
    return true;
  }
  // Typing: text without a command modifier (Shift and AltGr give text).
  return !command && !key.text().isEmpty() && key.text().at(0).isPrint();
}

bool ShortcutPriority::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ShortcutOverride) return false;
  const auto& key = *static_cast<QKeyEvent*>(event);
  bool canUndo = false;
  bool canRedo = false;
  if (const auto* line = qobject_cast<QLineEdit*>(watched)) {
    canUndo = line->isUndoAvailable();
    canRedo = line->isRedoAvailable();
  } else if (const auto* memo = qobject_cast<MemoEdit*>(watched)) {
    canUndo = memo->HasOwnUndo();
    canRedo = memo->HasOwnRedo();
  }
  if (IsTextEditingKey(key, canUndo, canRedo)) return false;  // the field decides, as it always did
  // Not claimed: the shortcuts see the key first, and a key none of them
  // takes comes to the field as a key press.
  event->ignore();
  // Returning true keeps the event from the field, which could otherwise accept it and claim the
  // key.
  return true;
}

}  // namespace tessaline
