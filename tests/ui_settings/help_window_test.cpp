#include "ui/help_window.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QTest>

namespace tessaline {

class HelpWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void firstPosition_data() {
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QPoint>("expected");
    // The main window at its start place and size.
    QTest::newRow("start") << QRect(132, 137, 725, 569) << QPoint(228, 228);
    // Odd differences: halves are cut toward zero, also when negative
    // ((531 - 532) / 2 is 0, (529 - 532) / 2 is -1).
    QTest::newRow("odd") << QRect(100, 100, 531, 389) << QPoint(100, 101);
    QTest::newRow("odd, smaller") << QRect(100, 100, 529, 383) << QPoint(99, 99);
    // Near the top left corner each axis that would go negative is 0.
    QTest::newRow("corner") << QRect(0, 0, 300, 200) << QPoint(0, 0);
    QTest::newRow("left only") << QRect(10, 300, 200, 600) << QPoint(0, 407);
    QTest::newRow("top only") << QRect(500, -20, 800, 100) << QPoint(634, 0);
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
    QCOMPARE(form.Memo1->wordWrapMode(), QTextOption::WordWrap);
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    const QStringList lines = form.Memo1->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 25);
    // The lines that end in a blank keep it; the spelling stays as written.
    const std::pair<int, const char*> expected[] = {
        {1, "This program is designed to help you create DIMGROB_P statements for the Corvadis calculators."},
        {2, ""},
        {3, "DIMGROB_P is a statement used to setup/initialize a graphic object in Corvadis graphic "
            "calcualtor programs."},
        {6, "Select colors for each of the 3 mouse buttons by clicking with any of the mouse buttons on the "
            "color pannels "},
        {11, "Once your picture is complete, click on Get Text From Picture button and the appropriate DIMGROB_P "},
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
    };
    for (const auto& [number, text] : expected) QCOMPARE(lines[number - 1], QString::fromLatin1(text));
    int empty = 0;
    for (const QString& line : lines) empty += line.isEmpty() ? 1 : 0;
    QCOMPARE(empty, 6);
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
    QVERIFY(form->Memo1->toPlainText().endsWith(QStringLiteral("Have a great day! my notes")));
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
