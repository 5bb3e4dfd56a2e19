#pragma once
// The help window: the fixed help text in one editable text area. It is made
// hidden at start-up, shown by the main window's "Help" button without
// blocking it, and only hidden when the user closes it, so the text typed
// into it and the place it was moved to last for the whole run.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace tessaline {

// The window's outer size (frame included) and the client area inside it at
// that size.
inline constexpr int kHelpOuterWidth = 532;
inline constexpr int kHelpOuterHeight = 386;
inline constexpr int kHelpClientWidth = 524;
inline constexpr int kHelpClientHeight = 359;

// The 25 lines of the help text, joined by "\n". The lines keep their
// trailing blanks.
QString HelpText();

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

  QPlainTextEdit* Memo1 = nullptr;

  void setVisible(bool visible) override;

 private:
  bool placed_ = false;  // the first showing has placed the window
};

}  // namespace tessaline
