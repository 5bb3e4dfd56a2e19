/*
 * Joins the fixed help lines into one text and shows it in a window of its own above the main one.
 * The constructor fills the text area once and nothing here refills it, so edits survive hiding
 * and showing. Showing passes through setVisible, which takes the place from the main window's
 * frame the first time and leaves the window alone after that.
 */
#include "ui/help_window.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "ui/window_layout.h"

namespace tessaline {
namespace {

// The help text word for word, spelling slips included; lines that end in a
// blank keep it.
constexpr const char* kHelpLines[] = {
    "This program is designed to help you create DIMGROB_P statements for the Corvadis calculators.",
    "",
    "DIMGROB_P is a statement used to setup/initialize a graphic object in Corvadis graphic calcualtor programs.",
    "",
    "To use this program, specify your graphic object dimentsion in the Width and Height edit boxes.",
    "Select colors for each of the 3 mouse buttons by clicking with any of the mouse buttons on the color pannels ",
    "in the Edition area. Then click with any of the mouse buttons in the picture area for drawing/setting pixels.",
    "",
    "You can choose to zoom your view of the picture by sliding the zoom slider.",
    "",
    "Once your picture is complete, click on Get Text From Picture button and the appropriate DIMGROB_P ",
    "statement will be generated in the botton edit window AND copied in the clipboard. all you need to do is to ",
    "copy it at the appropriate location in your Corvadis program an update the ? in the name for the Graphic ",
    "variable.",
    "",
    "Other things:",
    "- Double click on any of the color pannels to change/update the color for this pannel.",
    "- Click on Get Picture from Text to import a picture from it's textual definition that you would have pasted in the ",
    "bottom edition area prior to pressing on the button",
    "- Click on Get Picture from file to import a picture from a file",
    "- Click on Get Picture from Clipboard to import a picture that is in the clipboard.",
    "- Why is the trensparent color $8001? Because of an early bug in DIMGROB that made is so that $8000 did ",
    "not work :-)",
    "",
    "Have a great day!",
};
// A comma lost between two entries would make the compiler join them into one string; the count
// then comes out as 24 and the build stops.
static_assert(std::size(kHelpLines) == 25);

}  // namespace

// Breaks go between the lines only, so 25 lines give 24 breaks and none at the end. Each byte is
// read as one Latin-1 character, so the table must not hold UTF-8 sequences.
QString HelpText() {
  QStringList lines;
  for (const char* line : kHelpLines) lines << QString::fromLatin1(line);
  return lines.join(QLatin1Char('\n'));
}

// A main frame 725 wide at left 132 gives (725 - 532) / 2 = 96, plus 132 is 228. One 431 wide at
// left 10 gives -101 / 2 = -50, plus 10 is -40, which becomes 0.
QPoint HelpWindowFirstPosition(const QRect& mainFrame) {
  const int left = (mainFrame.width() - kHelpOuterWidth) / 2 + mainFrame.left();
  const int top = (mainFrame.height() - kHelpOuterHeight) / 2 + mainFrame.top();
  return {std::max(left, 0), std::max(top, 0)};
}

TForm2::TForm2(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Help for Tessaline"));
  setFont(EditorFont());  // a window does not take its owner's font
  // The help window never keeps the program running once the main window
  // has closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Sets the client area, without the frame; the outer constants used for centring are 8 wider and
  // 27 taller.
  resize(kHelpClientWidth, kHelpClientHeight);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo1->setWordWrapMode(QTextOption::WordWrap);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setPlainText(HelpText());

  // With no margins the text area fills the client area and follows each resize.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Memo1);
}

// The move comes before the base call, so the window first appears in its place instead of jumping
// there. Without a parent there is nothing to centre on, and the place is left to the window
// system.
void TForm2::setVisible(bool visible) {
  if (visible && !placed_) {
    placed_ = true;
    if (QWidget* main = parentWidget()) move(HelpWindowFirstPosition(main->frameGeometry()));
  }
  QWidget::setVisible(visible);
}

}  // namespace tessaline
