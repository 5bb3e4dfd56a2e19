#pragma once
// The help window: the help text in one editable, scrolling text area. It is
// made hidden at start-up, shown by the main window's "Help" button (and F1)
// without blocking it, and only hidden when the user closes it, so the text
// typed into it and the place it was moved to last for the whole run.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <span>

class QTextEdit;

namespace tessaline {

// The window's outer size (frame included) and the client area inside it at
// its start size: wide and tall enough that the first text and the first
// heading after it show whole, without a scroll bar across.
inline constexpr int kHelpOuterWidth = 648;
inline constexpr int kHelpOuterHeight = 547;
inline constexpr int kHelpClientWidth = 640;
inline constexpr int kHelpClientHeight = 520;

// The 25 lines the help text opens with, joined by "\n". The lines keep their
// trailing blanks.
QString HelpText();

// One row of the help's menu table. `menu` is given on every row; the table
// shows it on the first row of each menu only.
struct HelpShortcut {
  const char* menu;
  const char* command;
  const char* keys;  // empty when the command has no shortcut
};

// The menu table's rows in menu order, the same rows as the README's table.
std::span<const HelpShortcut> HelpShortcuts();

// Where the help window's outer top left corner goes the first time it is
// shown: centred on the main window's outer rectangle, halves truncated
// toward zero, each coordinate raised to 0 when it comes out negative so the
// title bar stays on the screen.
QPoint HelpWindowFirstPosition(const QRect& mainFrame);

class TForm2 : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` owns the help window, which stays above it and is centred
  // on it at the first showing.
  explicit TForm2(QWidget* mainWindow = nullptr);

  QTextEdit* Memo1 = nullptr;

  void setVisible(bool visible) override;

 private:
  bool placed_ = false;  // the first showing has placed the window
};

}  // namespace tessaline
