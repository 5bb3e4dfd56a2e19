#pragma once
// Which keys a text field keeps for itself and which go to the window's
// shortcuts.
//
// A text field with the focus claims every key it knows before the
// window's shortcuts see it: a line edit on X11 takes Ctrl+E (end of line)
// and Ctrl+K, so Export Statement would never run from a size box. The
// filter below lets a text field keep only the editing keys it needs, and
// hands every other key to the shortcuts first; a key that no shortcut
// takes still reaches the field as a plain key press.

#include <QObject>

class QKeyEvent;

namespace tessaline {

// The keys a text field keeps: typing (no Ctrl, Alt or Meta), Enter,
// Backspace and Delete, the arrows, Home, End, Page Up and Page Down in
// their Shift and Ctrl forms, and Ctrl+A, C, X, V with their Insert and
// Delete forms. Undo and redo are the field's own only while it has
// something to undo or redo (`canUndo`, `canRedo`).
bool IsTextEditingKey(const QKeyEvent& key, bool canUndo, bool canRedo);

// Installed on the window's text fields (QLineEdit and the statement's text
// area).
class ShortcutPriority : public QObject {
  Q_OBJECT

 public:
  explicit ShortcutPriority(QObject* parent = nullptr) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tessaline
