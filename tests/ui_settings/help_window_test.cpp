#include "ui/form/help_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QTimer>

namespace tessaline {
namespace {

struct ShortcutRow {
  QString menu;
  QString command;
  QString keys;
};

QString Describe(const ShortcutRow& row) { return row.menu + " | " + row.command + " | " + row.keys; }

// The rows of README's "Menus and shortcuts" table, each with its menu (a
// blank menu cell carries the one above). Markdown's code quotes are no part
// of a command's name.
QList<ShortcutRow> ReadmeShortcuts(const QString& markdown) {
  QList<ShortcutRow> rows;
  const QStringList lines = markdown.split(QLatin1Char('\n'));
  qsizetype i = lines.indexOf(QStringLiteral("## Menus and shortcuts"));
  if (i < 0) return rows;
  // The table is the first run of lines starting with "|" in the section.
  while (++i < lines.size() && !lines[i].startsWith(QLatin1Char('|')) && !lines[i].startsWith("## ")) {
  }
  QString menu;
  for (bool header = true; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i, header = false) {
    QStringList cells = lines[i].split(QLatin1Char('|'));
    if (header || cells.size() != 5 || cells[1].trimmed().startsWith(QStringLiteral("---"))) continue;
    for (QString& cell : cells) cell = cell.remove(QLatin1Char('`')).trimmed();
    if (!cells[1].isEmpty()) menu = cells[1];
    rows.push_back({menu, cells[2], cells[3]});
  }
  return rows;
}

QString CellText(const QTextTable& table, int row, int column) {
  const QTextTableCell cell = table.cellAt(row, column);
  QTextCursor cursor = cell.firstCursorPosition();
  cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

// The rows of the first table in the help, read from the window's text.
QList<ShortcutRow> HelpTableShortcuts(const QTextDocument& document) {
  QList<ShortcutRow> rows;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextTable* table = QTextCursor(block).currentTable();
    if (table == nullptr) continue;
    if (CellText(*table, 0, 0) != "Menu" || CellText(*table, 0, 2) != "Shortcut") return rows;
    QString menu;
    for (int row = 1; row < table->rows(); ++row) {
      if (const QString cell = CellText(*table, row, 0); !cell.isEmpty()) menu = cell;
      rows.push_back({menu, CellText(*table, row, 1), CellText(*table, row, 2)});
    }
    return rows;
  }
  return rows;
}

// The blocks set as headings (bold, larger than the text), in order.
QStringList Headings(const QTextDocument& document, const QFont& textFont) {
  QStringList headings;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block.text().isEmpty() || QTextCursor(block).currentTable() != nullptr) continue;
    const QFont font = block.charFormat().font();
    if (font.bold() && font.pixelSize() > textFont.pixelSize()) headings << block.text();
  }
  return headings;
}

}  // namespace

class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void firstPosition_data() {
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QPoint>("expected");
    // The main window at its start place and size.
    QTest::newRow("start") << QRect(132, 137, 725, 569) << QPoint(170, 148);
    // Odd differences: halves are cut toward zero, also when negative
    // ((-1) / 2 is 0, (-3) / 2 is -1).
    QTest::newRow("odd") << QRect(100, 100, kHelpOuterWidth - 1, kHelpOuterHeight + 3) << QPoint(100, 101);
    QTest::newRow("odd, smaller") << QRect(100, 100, kHelpOuterWidth - 3, kHelpOuterHeight - 3) << QPoint(99, 99);
    // Near the top left corner each axis that would go negative is 0.
    QTest::newRow("corner") << QRect(0, 0, 300, 200) << QPoint(0, 0);
    QTest::newRow("left only") << QRect(10, 300, 200, 600) << QPoint(0, 326);
    QTest::newRow("top only") << QRect(500, -20, 800, 100) << QPoint(576, 0);
  }
  void firstPosition() {
    QFETCH(QRect, mainFrame);
    QFETCH(QPoint, expected);
    QCOMPARE(HelpWindowFirstPosition(mainFrame), expected);
  }

  void windowAndText() {
    TForm2 form;
    QCOMPARE(form.objectName(), QStringLiteral("Form2"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Help for Tessaline"));
    QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(form.isHidden());
    QCOMPARE(form.size(), QSize(kHelpClientWidth, kHelpClientHeight));

    QCOMPARE(form.Memo1->objectName(), QStringLiteral("Memo1"));
    QVERIFY(!form.Memo1->isReadOnly());
    QCOMPARE(form.Memo1->lineWrapMode(), QTextEdit::WidgetWidth);
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Writing the help is no step the user could undo.
    QVERIFY(!form.Memo1->document()->isUndoAvailable());

    const QString text = form.Memo1->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 25);
    // The lines that end in a blank keep it; the spelling stays as written.
    const std::pair<int, const char*> expected[] = {
        {1, "This program is designed to help you create DIMGROB_P statements for the Corvadis calculators."},
        {2, ""},
        {3, "DIMGROB_P is a statement used to setup/initialize a graphic object in Corvadis graphic "
            "calcualtor programs."},
        {6, "Select colors for each of the 3 mouse buttons by clicking with any of the mouse buttons on the "
            "color pannels "},
        // The one line that named a button that does not exist.
        {11, "Once your picture is complete, click on Get DIMGROB From Picture button and the appropriate "
             "DIMGROB_P "},
        {12, "statement will be generated in the botton edit window AND copied in the clipboard. all you need "
             "to do is to "},
        {13, "copy it at the appropriate location in your Corvadis program an update the ? in the name for the "
             "Graphic "},
        {18, "- Click on Get Picture from Text to import a picture from it's textual definition that you would "
             "have pasted in the "},
        {22, "- Why is the trensparent color $8001? Because of an early bug in DIMGROB that made is so that "
             "$8000 did "},
        {23, "not work :-)"},
        {24, ""},
        {25, "Have a great day!"},
        {26, "Menus and shortcuts"},
    };
    for (const auto& [number, text] : expected) QCOMPARE(lines[number - 1], QString::fromLatin1(text));
    int empty = 0;
    for (const QString& line : lines.first(25)) empty += line.isEmpty() ? 1 : 0;
    QCOMPARE(empty, 6);
    QVERIFY(text.startsWith(HelpText() + QLatin1Char('\n')));
    QVERIFY(!text.contains(QStringLiteral("Get Text From Picture"), Qt::CaseInsensitive));
  }

  // After the first text, one heading for each topic, set apart from the
  // text as headings.
  void sections() {
    TForm2 form;
    QCOMPARE(Headings(*form.Memo1->document(), form.Memo1->font()),
             QStringList({"Menus and shortcuts", "Tools and their keys", "Sprite sheets", "Choosing a colour", "Undo and redo", "The size boxes",
                          "Saving, opening and exporting", "Unsaved work and recovery", "The keyboard",
                          "The status bar", "The command-line converter", "Where settings live"}));
    const QString text = form.Memo1->toPlainText();
    for (const char* needed : {"tessaline-cli dimgrob", "tessaline-cli icon", "tessaline-cli image",
                               "Quorvane/Ostravel/Tilvenna.ini", "[Folders]", "HKEY_CURRENT_USER",
                               "recent-files.ini", "/tessaline/", "Shift+F10"}) {
      QVERIFY2(text.contains(QLatin1String(needed)), needed);
    }
  }

  // Every row of README's menu table is in the help's table with the same
  // keys, and the help has no row the README lacks.
  void shortcutsMatchTheReadme() {
    QFile file(QString::fromUtf8(TESSALINE_SOURCE_DIR "/README.md"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QList<ShortcutRow> readme = ReadmeShortcuts(QString::fromUtf8(file.readAll()));
    TForm2 form;
    const QList<ShortcutRow> help = HelpTableShortcuts(*form.Memo1->document());
    QVERIFY(!help.isEmpty());
    QCOMPARE(help.size(), qsizetype(HelpShortcuts().size()));

    auto find = [](const QList<ShortcutRow>& rows, const ShortcutRow& row) {
      return std::find_if(rows.begin(), rows.end(), [&row](const ShortcutRow& r) {
        return r.menu == row.menu && r.command == row.command;
      });
    };
    for (const ShortcutRow& row : readme) {
      const auto match = find(help, row);
      QVERIFY2(match != help.end(), qPrintable("not in the help: " + Describe(row)));
      QCOMPARE(match->keys, row.keys);
    }
    for (const ShortcutRow& row : help) {
      const auto match = find(readme, row);
      QVERIFY2(match != readme.end(), qPrintable("not in README.md: " + Describe(row)));
      QCOMPARE(match->keys, row.keys);
    }
  }

  // The reading of README's table that the test above relies on.
  void readmeTableIsRead() {
    const QString markdown = QStringLiteral(
        "## Menus and shortcuts\n\nText.\n\n"
        "| menu | command | shortcut |\n|---|---|---|\n"
        "| File | New | Ctrl+N |\n| | Export (`ICON`) | Ctrl+E |\n| Help | Help | |\n\n"
        "| x | Not | this |\n");
    const QList<ShortcutRow> rows = ReadmeShortcuts(markdown);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(Describe(rows[1]), QStringLiteral("File | Export (ICON) | Ctrl+E"));
    QCOMPARE(Describe(rows[2]), QStringLiteral("Help | Help | "));
  }

  // The text area fills the client area and follows the window's size.
  void textAreaFillsTheWindow() {
    TForm2 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.Memo1->geometry(), form.rect());
    form.resize(700, 200);
    QTRY_COMPARE(form.Memo1->geometry(), form.rect());
  }

  // At the start size the first text and the first heading show whole, with
  // no scroll bar across; the rest is reached by scrolling down. Narrower,
  // the words wrap rather than run past the edge.
  void startSizeShowsTheOpeningAndScrolls() {
    TForm2 form;
    QVERIFY(form.minimumWidth() < kHelpClientWidth && form.maximumWidth() > kHelpClientWidth);  // resizable
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTextEdit* memo = form.Memo1;
    QTRY_VERIFY(memo->verticalScrollBar()->isVisible());
    QCOMPARE(memo->verticalScrollBar()->value(), 0);
    QVERIFY(!memo->horizontalScrollBar()->isVisible());

    const QTextDocument& document = *memo->document();
    const QTextBlock heading = document.findBlockByNumber(25);
    QCOMPARE(heading.text(), QStringLiteral("Menus and shortcuts"));
    const QRectF shown = document.documentLayout()->blockBoundingRect(heading);
    QVERIFY2(shown.bottom() <= memo->viewport()->height(),
             qPrintable(QString::number(shown.bottom()) + " > " + QString::number(memo->viewport()->height())));


    for (const int width : {400, 250}) {
      form.resize(width, 300);
      QTRY_COMPARE(memo->width(), width);
      QVERIFY(!memo->horizontalScrollBar()->isVisible());
      QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
    }
  }

  void centredAtFirstShowingThenKeptWhereLeft() {
    QWidget main;
    main.setGeometry(132, 137, 725, 569);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QPointer<TForm2> form = new TForm2(&main);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->pos(), HelpWindowFirstPosition(main.frameGeometry()));
    QVERIFY(form->isWindow());
    QVERIFY(!form->isModal());

    // Moved, typed into, closed: hidden, not destroyed.
    form->move(40, 50);
    form->Memo1->setFocus();
    form->Memo1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form->Memo1, QStringLiteral(" my notes"));
    QVERIFY(form->close());
    QVERIFY(form);
    QVERIFY(form->isHidden());

    // The main window moved meanwhile: the second showing is not centred.
    main.move(300, 300);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->pos(), QPoint(40, 50));
    QVERIFY(form->Memo1->toPlainText().endsWith(QStringLiteral("/tessaline/. my notes")));
  }

  void clampedNearTheScreenCorner() {
    QWidget main;
    main.setGeometry(0, 0, 300, 200);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    TForm2 form(&main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.pos(), QPoint(0, 0));
  }

  // Closing the main window ends the program even while help is open.
  void helpDoesNotKeepTheProgramRunning() {
    QWidget main;
    main.show();
    TForm2 form(&main);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTimer::singleShot(0, &main, [&main] { main.close(); });
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(1); });  // still running
    QCOMPARE(QCoreApplication::exec(), 0);
  }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::HelpWindowTest)
#include "help_window_test.moc"
