// Memo1's text area on its own, driven by keys and the mouse: typing and
// line breaks, deleting across lines, selecting, the clipboard keys, a
// statement's lines kept and edited, the context menu, undo and redo with
// their bounded history, word movement, mouse selection by words and lines,
// input-method composition, large pastes and drops, the scroll bars and a
// covered corner.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "statements/statement_lines.h"
#include "ui/form/memo_edit.h"

using namespace tessaline;

namespace tessaline {
// Positions in failure messages.
char* toString(const TextPosition& p) {
  return QTest::toString(QString("(%1, %2)").arg(p.line).arg(p.column));
}
}  // namespace tessaline

class MemoEditTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MemoEdit> memo_;

  void Keys(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) QTest::keyClick(memo_.get(), key, modifiers);
  }

  // The middle of column `column` of the shown line `row`.
  QPoint At(int row, int column) const {
    const int w = memo_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    const int h = memo_->fontMetrics().lineSpacing();
    return QPoint(memo_->contentsRect().left() + 2 + column * w + w / 2, memo_->contentsRect().top() + row * h + h / 2);
  }

  // Opens the context menu with a right click, as the user does: through
  // the window, which turns the press into the context menu event.
  QMenu* RightClickMenu() {
    QTest::mouseClick(memo_->windowHandle(), Qt::RightButton, {}, At(0, 1));
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  // The names of the menu's enabled actions; the menu is closed afterwards.
  QStringList EnabledActions() {
    QMenu* menu = RightClickMenu();
    if (menu == nullptr) return {QStringLiteral("no menu")};
    QStringList names;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && action->isEnabled()) names << action->objectName();
    }
    menu->close();
    return names;
  }

  // Runs one of the menu's actions as a click on it would.
  bool Choose(const char* name) {
    QMenu* menu = RightClickMenu();
    if (menu == nullptr) return false;
    QAction* action = menu->findChild<QAction*>(QLatin1String(name));
    if (action == nullptr || !action->isEnabled()) return false;
    action->trigger();
    menu->close();
    return true;
  }

  static std::vector<std::string> StatementTexts(int lines, const std::string& stem) {
    std::vector<std::string> texts;
    for (int i = 0; i < lines; ++i) texts.push_back("   #" + stem + std::to_string(i) + ":64h ,");
    return texts;
  }

 private slots:
  void init() {
    memo_ = std::make_unique<MemoEdit>();
    memo_->resize(300, 120);
    memo_->show();
    QVERIFY(QTest::qWaitForWindowActive(memo_.get()));
    memo_->setFocus();
  }
  void initTestCase() {
    // Popups on the offscreen platform note that it cannot raise them or
    // grab the keyboard; that says nothing about the text area.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
      if (message.startsWith("This plugin does not support")) return;
      previous(type, context, message);
    });
  }

  void cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    memo_.reset();
  }

  void typingAndLineBreaks() {
    QTest::keyClicks(memo_.get(), "abc");
    Keys(Qt::Key_Return);
    QTest::keyClicks(memo_.get(), "de");
    QCOMPARE(memo_->toPlainText(), QString("abc\nde"));
    Keys(Qt::Key_Left, 3);  // over the line break to the end of "abc"
    QCOMPARE(memo_->CursorPosition(), (TextPosition{0, 3}));
    Keys(Qt::Key_Left);
    Keys(Qt::Key_Return);  // splits "abc"
    QCOMPARE(memo_->toPlainText(), QString("ab\nc\nde"));
    Keys(Qt::Key_Backspace);  // joins it again
    QCOMPARE(memo_->toPlainText(), QString("abc\nde"));
    Keys(Qt::Key_End);
    Keys(Qt::Key_Delete);  // joins with the next line
    QCOMPARE(memo_->toPlainText(), QString("abcde"));
    Keys(Qt::Key_Home);
    Keys(Qt::Key_Backspace);  // nothing before the start
    Keys(Qt::Key_End);
    Keys(Qt::Key_Delete);  // nothing after the end
    QCOMPARE(memo_->toPlainText(), QString("abcde"));
  }

  void selectingAndReplacing() {
    memo_->setPlainText("one\ntwo\nthree");
    Keys(Qt::Key_Right);
    Keys(Qt::Key_Down, 1, Qt::ShiftModifier);
    QCOMPARE(memo_->SelectedText(), QString("ne\nt"));
    QTest::keyClicks(memo_.get(), "X");  // typing replaces the selection
    QCOMPARE(memo_->toPlainText(), QString("oXwo\nthree"));
    Keys(Qt::Key_A, 1, Qt::ControlModifier);
    QCOMPARE(memo_->SelectedText(), memo_->toPlainText());
    QCOMPARE(memo_->CursorPosition(), (TextPosition{1, 5}));
    Keys(Qt::Key_Delete);
    QCOMPARE(memo_->toPlainText(), QString());
    QCOMPARE(memo_->LineCount(), 1);
  }

  void clipboardKeys() {
    memo_->setPlainText("left\nright");
    Keys(Qt::Key_End, 1, Qt::ShiftModifier);
    Keys(Qt::Key_Right, 3, Qt::ShiftModifier);
    Keys(Qt::Key_C, 1, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("left\r\nri"));
    Keys(Qt::Key_X, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("ght"));
    Keys(Qt::Key_End);
    QGuiApplication::clipboard()->setText("1\r\n2\r3");
    Keys(Qt::Key_V, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("ght1\n2\n3"));
    QCOMPARE(memo_->CursorPosition(), (TextPosition{2, 1}));
  }

  void mouseSelects() {
    memo_->setPlainText("first line\nsecond line");
    const int h = memo_->fontMetrics().lineSpacing();
    QTest::mouseClick(memo_.get(), Qt::LeftButton, {}, QPoint(4, 2 + h + h / 2));
    QCOMPARE(memo_->CursorPosition(), (TextPosition{1, 0}));
    QTest::mouseDClick(memo_.get(), Qt::LeftButton, {}, QPoint(6, 2 + h / 2));
    QCOMPARE(memo_->SelectedText(), QString("first"));
    QTest::mouseClick(memo_.get(), Qt::LeftButton, {}, QPoint(290, 2 + h + h / 2));  // past the end
    QCOMPARE(memo_->CursorPosition(), (TextPosition{1, 11}));
  }

  void statementLinesKeptAndEdited() {
    const std::vector<std::string> texts = {"DIMGROB_P(G?, 2, 2, {#1:64h ,", "   #2:64h });"};
    memo_->SetLines(StatementLines(texts));
    QCOMPARE(memo_->LineCount(), 3);  // each line followed by a break
    QCOMPARE(memo_->toPlainText(), QString("DIMGROB_P(G?, 2, 2, {#1:64h ,\n   #2:64h });\n"));
    Keys(Qt::Key_Down);
    Keys(Qt::Key_Delete, 3);
    QCOMPARE(memo_->LineText(1), QString("#2:64h });"));
    QCOMPARE(memo_->LineText(0), QString("DIMGROB_P(G?, 2, 2, {#1:64h ,"));
  }

  void manyLinesScrollWithTheCaret() {
    std::vector<std::string> texts;
    for (int i = 0; i < 100000; ++i) texts.push_back("   #" + std::to_string(i) + ":64h ,");
    memo_->SetLines(StatementLines(texts));
    QCOMPARE(memo_->LineCount(), 100001);
    memo_->selectAll();
    QVERIFY(memo_->TopLine() > 99000);  // the caret stands at the end, in view
    Keys(Qt::Key_Home, 1, Qt::ControlModifier);
    QCOMPARE(memo_->TopLine(), 0);
    Keys(Qt::Key_PageDown, 3);
    QVERIFY(memo_->CursorPosition().line > 3);
    QVERIFY(memo_->TopLine() > 0);
    QCOMPARE(memo_->LineText(99999), QString("   #99999:64h ,"));
  }

  // Each bar shows only while the text outgrows the area that way, covers
  // what is out of view, and scrolls the text when moved.
  void scrollBarsFollowTheText() {
    QScrollBar* v = memo_->verticalScrollBar();
    QScrollBar* h = memo_->horizontalScrollBar();
    QTest::keyClicks(memo_.get(), "short");
    QVERIFY(v->isHidden() && h->isHidden());

    memo_->SetLines(StatementLines(StatementTexts(50, "")));
    QVERIFY(v->isVisible());
    QVERIFY(h->isHidden());
    const int visible = memo_->TextViewport().height() / memo_->fontMetrics().lineSpacing();
    QCOMPARE(v->maximum(), memo_->LineCount() - visible);
    QCOMPARE(v->pageStep(), visible);
    v->setValue(20);
    QCOMPARE(memo_->TopLine(), 20);
    Keys(Qt::Key_End, 1, Qt::ControlModifier);  // the caret's move scrolls the bar along
    QCOMPARE(v->value(), v->maximum());
    QCOMPARE(memo_->TopLine(), v->maximum());
    QTest::keyClick(memo_.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo_.get(), Qt::Key_Delete);
    QVERIFY(v->isHidden());
    QCOMPARE(memo_->TopLine(), 0);

    // One line wider than the area: a horizontal bar, which ends where the
    // line (and the caret after it) ends.
    const QString wide(200, QLatin1Char('x'));
    QTest::keyClicks(memo_.get(), wide);
    QVERIFY(h->isVisible());
    QVERIFY(v->isHidden());
    const int charWidth = memo_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QCOMPARE(h->maximum(), 200 * charWidth + 1 - (memo_->TextViewport().width() - 4));
    QCOMPARE(h->value(), h->maximum());  // the caret at the end is in view
    h->setValue(0);
    QCOMPARE(memo_->HorizontalOffset(), 0);
    QTest::keyClick(memo_.get(), Qt::Key_Home);
    QCOMPARE(h->value(), 0);
    memo_->setPlainText(QString());
    QVERIFY(h->isHidden());
  }

  // A corner covered by another control holds neither text nor a bar: at
  // the end of a long, wide text the last line and the caret stand above
  // it.
  void coveredCornerStaysClear() {
    const QRect corner(memo_->width() - 75, memo_->height() - 25, 75, 25);
    memo_->SetCoveredCorner(corner.size());
    std::vector<std::string> texts = StatementTexts(60, "");
    texts.push_back(std::string(300, 'y'));
    memo_->SetLines(StatementLines(texts));
    Keys(Qt::Key_End, 1, Qt::ControlModifier);
    Keys(Qt::Key_Up);
    Keys(Qt::Key_End);  // the caret at the end of the wide last line
    QVERIFY(!memo_->TextViewport().intersects(corner));
    QVERIFY(memo_->verticalScrollBar()->isVisible());
    QVERIFY(memo_->horizontalScrollBar()->isVisible());
    QVERIFY(!memo_->verticalScrollBar()->geometry().intersects(corner));
    QVERIFY(!memo_->horizontalScrollBar()->geometry().intersects(corner));
    const QRect last = memo_->LineRect(memo_->LineCount() - 2);
    QVERIFY(memo_->TextViewport().contains(last));
    QVERIFY(!last.intersects(corner));
    // What is drawn in the corner is the background, never text.
    memo_->selectAll();
    const QImage seen = memo_->grab().toImage();
    const QRgb base = memo_->palette().color(QPalette::Base).rgb();
    for (int y = corner.top(); y < corner.bottom() - 1; ++y) {
      for (int x = corner.left(); x < corner.right() - 1; ++x) QCOMPARE(seen.pixel(x, y), base);
    }
  }

  void contextMenuEnablesWhatApplies() {
    QGuiApplication::clipboard()->clear();
    QCOMPARE(EnabledActions(), QStringList());  // empty text, nothing to undo or paste
    QTest::keyClicks(memo_.get(), "abc def");
    QCOMPARE(EnabledActions(), QStringList({"edit-undo", "select-all"}));
    Keys(Qt::Key_Left, 3, Qt::ShiftModifier);
    QCOMPARE(EnabledActions(), QStringList({"edit-undo", "edit-cut", "edit-copy", "edit-delete", "select-all"}));
    Keys(Qt::Key_C, 1, Qt::ControlModifier);
    Keys(Qt::Key_A, 1, Qt::ControlModifier);  // all selected: Select All has nothing left to do
    QCOMPARE(EnabledActions(), QStringList({"edit-undo", "edit-cut", "edit-copy", "edit-paste", "edit-delete"}));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(EnabledActions(), QStringList({"edit-redo", "edit-paste"}));
    // The right click left the caret and the selection alone.
    QCOMPARE(memo_->CursorPosition(), (TextPosition{0, 0}));
  }

  void contextMenuActionsEdit() {
    memo_->setPlainText("one two\nthree");
    Keys(Qt::Key_End, 1, Qt::ShiftModifier);
    QVERIFY(Choose("edit-cut"));
    QCOMPARE(memo_->toPlainText(), QString("\nthree"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("one two"));
    Keys(Qt::Key_End, 1, Qt::ControlModifier);
    QVERIFY(Choose("edit-paste"));
    QCOMPARE(memo_->toPlainText(), QString("\nthreeone two"));
    QVERIFY(Choose("edit-undo"));
    QCOMPARE(memo_->toPlainText(), QString("\nthree"));
    QVERIFY(Choose("edit-redo"));
    QCOMPARE(memo_->toPlainText(), QString("\nthreeone two"));
    QVERIFY(Choose("select-all"));
    QCOMPARE(memo_->SelectedText(), memo_->toPlainText());
    QVERIFY(Choose("edit-copy"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("\r\nthreeone two"));
    QVERIFY(Choose("edit-delete"));
    QCOMPARE(memo_->toPlainText(), QString());
    QVERIFY(!Choose("edit-delete"));  // disabled with nothing selected
    QCOMPARE(memo_->toPlainText(), QString());
  }

  void menuKeyOpensTheMenuAtTheCaret() {
    memo_->setPlainText("abc\ndef");
    Keys(Qt::Key_Down);
    Keys(Qt::Key_End);
    // What the platform sends for the Menu key.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), memo_->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(memo_.get(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    const QPoint caret = memo_->mapToGlobal(At(1, 3));
    QVERIFY(qAbs(menu->pos().x() - caret.x()) < 20);
    QVERIFY(menu->pos().y() > caret.y());
    QVERIFY(qAbs(menu->pos().y() - caret.y()) < 20);
    menu->close();
  }

  void undoRedoTypingInRuns() {
    QSignalSpy undoAvailable(memo_.get(), &MemoEdit::undoAvailable);
    QTest::keyClicks(memo_.get(), "abc");
    Keys(Qt::Key_Return);
    QTest::keyClicks(memo_.get(), "de");  // one run of typing, breaks included
    Keys(Qt::Key_Home);                   // a caret move ends the run
    QTest::keyClicks(memo_.get(), "X");
    Keys(Qt::Key_End);
    Keys(Qt::Key_Backspace, 2);  // one run of deleting backwards
    Keys(Qt::Key_Home, 1, Qt::ControlModifier);
    Keys(Qt::Key_Delete, 2);  // and one forwards
    QCOMPARE(memo_->toPlainText(), QString("c\nX"));
    QCOMPARE(memo_->UndoSteps(), 4);
    const QStringList expected = {"abc\nX", "abc\nXde", "abc\nde", ""};
    for (const QString& text : expected) {
      Keys(Qt::Key_Z, 1, Qt::ControlModifier);
      QCOMPARE(memo_->toPlainText(), text);
    }
    QVERIFY(!memo_->isUndoAvailable());
    QCOMPARE(undoAvailable.count(), 2);  // on at the first change, off at the last undo
    Keys(Qt::Key_Z, 1, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo_->toPlainText(), QString("abc\nde"));
    Keys(Qt::Key_Y, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("abc\nXde"));
    QCOMPARE(memo_->CursorPosition(), (TextPosition{1, 1}));  // after the redone text
    // A new change drops what was left to redo.
    QTest::keyClicks(memo_.get(), "Y");
    QVERIFY(!memo_->isRedoAvailable());
    Keys(Qt::Key_Y, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("abc\nXYde"));
  }

  void undoRestoresTheSelection() {
    memo_->setPlainText("keep this text");
    Keys(Qt::Key_Right, 5);
    Keys(Qt::Key_Right, 4, Qt::ShiftModifier);
    QTest::keyClicks(memo_.get(), "that");  // typing over the selection, then on
    QCOMPARE(memo_->toPlainText(), QString("keep that text"));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("keep this text"));
    QCOMPARE(memo_->SelectedText(), QString("this"));
  }

  void undoRedoPasteAndWholeTexts() {
    memo_->setPlainText("draft");
    Keys(Qt::Key_End);
    QGuiApplication::clipboard()->setText("pasted\r\nstatement\r\n");
    Keys(Qt::Key_V, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("draftpasted\nstatement\n"));
    // A written statement replaces it the way the window does: clearing,
    // then the new lines. Both go back in one undo.
    memo_->clear();
    memo_->SetLines(StatementLines(std::vector<std::string>{"DIMGROB_P(G?, 1, 1, {#FFFF:64h });"}));
    memo_->selectAll();
    QCOMPARE(memo_->toPlainText(), QString("DIMGROB_P(G?, 1, 1, {#FFFF:64h });\n"));
    // Ctrl+Z takes back the user's own typing only: a whole text the window
    // put in is undone from the context menu (the key belongs to the
    // picture then).
    QVERIFY(!memo_->HasOwnUndo());
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("DIMGROB_P(G?, 1, 1, {#FFFF:64h });\n"));
    memo_->undo();
    QCOMPARE(memo_->toPlainText(), QString("draftpasted\nstatement\n"));
    QVERIFY(memo_->HasOwnUndo());
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("draft"));
    memo_->undo();
    QCOMPARE(memo_->toPlainText(), QString());
    memo_->redo();
    Keys(Qt::Key_Y, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("draftpasted\nstatement\n"));
    Keys(Qt::Key_Y, 1, Qt::ControlModifier);  // the whole text again: not by the key
    QCOMPARE(memo_->toPlainText(), QString("draftpasted\nstatement\n"));
    memo_->redo();
    QCOMPARE(memo_->toPlainText(), QString("DIMGROB_P(G?, 1, 1, {#FFFF:64h });\n"));
    QCOMPARE(memo_->CursorPosition(), (TextPosition{0, 0}));
    // The statement's lines still edit and undo as lines of their own.
    Keys(Qt::Key_Delete, 9);
    QCOMPARE(memo_->LineText(0), QString("(G?, 1, 1, {#FFFF:64h });"));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->LineText(0), QString("DIMGROB_P(G?, 1, 1, {#FFFF:64h });"));
  }

  void historyIsBounded() {
    memo_->SetHistoryLimits(5, MemoEdit::kMaxHistoryBytes);
    for (int i = 0; i < 8; ++i) {
      QTest::keyClicks(memo_.get(), QString::number(i));
      Keys(Qt::Key_Left);  // each digit a step of its own
      Keys(Qt::Key_Right);
    }
    QCOMPARE(memo_->UndoSteps(), 5);
    for (int i = 0; i < 10; ++i) Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("012"));  // the oldest three are kept for good
    QCOMPARE(memo_->RedoSteps(), 5);

    // By bytes. `one` is what a step holding one 40-line statement takes;
    // the bound fits two of them.
    memo_->SetHistoryLimits(MemoEdit::kMaxHistorySteps, 0);  // forgets all
    memo_->SetLines(StatementLines(StatementTexts(40, "A")));
    memo_->SetHistoryLimits(MemoEdit::kMaxHistorySteps, MemoEdit::kMaxHistoryBytes);
    memo_->SetLines(StatementLines(StatementTexts(40, "B")));
    const std::size_t one = memo_->HistoryBytes();
    QVERIFY(one > 40 * 12);
    memo_->SetHistoryLimits(MemoEdit::kMaxHistorySteps, 2 * one + one / 2);
    for (const char* stem : {"C", "D"}) memo_->SetLines(StatementLines(StatementTexts(40, stem)));
    QCOMPARE(memo_->UndoSteps(), 2);  // the step holding A went
    QCOMPARE(memo_->HistoryBytes(), 2 * one);
    memo_->undo();
    memo_->undo();
    QCOMPARE(memo_->LineText(0), QString("   #B0:64h ,"));
    QVERIFY(!memo_->isUndoAvailable());
    QCOMPARE(memo_->RedoSteps(), 2);
    // A step larger than the bound on its own is not kept.
    memo_->SetLines(StatementLines(StatementTexts(400, "E")));
    memo_->SetLines(StatementLines(StatementTexts(40, "F")));
    QCOMPARE(memo_->UndoSteps() + memo_->RedoSteps(), 0);
    QCOMPARE(memo_->HistoryBytes(), std::size_t{0});

    // The default bounds keep a replaced statement of many lines.
    memo_->SetHistoryLimits(MemoEdit::kMaxHistorySteps, MemoEdit::kMaxHistoryBytes);
    memo_->SetLines(StatementLines(StatementTexts(100000, "F")));
    memo_->SetLines(StatementLines(StatementTexts(10, "G")));
    memo_->undo();
    QCOMPARE(memo_->LineCount(), 100001);
    QCOMPARE(memo_->LineText(99999), QString("   #F99999:64h ,"));
  }

  void wordMovement_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("start");  // the caret's column on the first line
    QTest::addColumn<QList<int>>("stops");  // line * 100 + column after each press
    const QString statement = "DIMGROB_P(G?, 10,  {#1A:64h ,\n   #2:64h });";
    QTest::newRow("right") << statement << int(Qt::Key_Right) << 0
                           << QList<int>{9, 10, 11, 14, 16, 19, 21, 23, 24, 28, 29, 100, 103, 104};
    QTest::newRow("left from the second line")
        << statement << int(Qt::Key_Left) << -1 << QList<int>{104, 103, 100, 29, 28, 24, 23, 21, 19, 16};
    QTest::newRow("blanks, tabs and other scripts")
        << QString("\tfoo_bar  ??\u00e9t\u00e9 x") << int(Qt::Key_Right) << 0 << QList<int>{1, 10, 12, 16, 17, 17};
  }

  void wordMovement() {
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(int, start);
    QFETCH(QList<int>, stops);
    memo_->setPlainText(text);
    memo_->SetCursorPosition(start < 0 ? TextPosition{1, 5} : TextPosition{0, start});
    for (int stop : stops) {
      Keys(Qt::Key(key), 1, Qt::ControlModifier);
      QCOMPARE(memo_->CursorPosition(), (TextPosition{stop / 100, stop % 100}));
    }
  }

  void wordSelectionAndDeletion() {
    memo_->setPlainText("alpha beta, gamma\ndelta");
    Keys(Qt::Key_Right, 1, Qt::ControlModifier);
    Keys(Qt::Key_Right, 2, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo_->SelectedText(), QString("beta, "));
    Keys(Qt::Key_Left, 1, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo_->SelectedText(), QString("beta"));
    Keys(Qt::Key_End, 1, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo_->SelectedText(), QString("beta, gamma\ndelta"));
    Keys(Qt::Key_Home, 1, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(memo_->SelectedText(), QString("alpha "));
    Keys(Qt::Key_End);
    QCOMPARE(memo_->CursorPosition(), (TextPosition{0, 17}));
    Keys(Qt::Key_Backspace, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("alpha beta, \ndelta"));
    Keys(Qt::Key_Backspace, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("alpha beta\ndelta"));
    Keys(Qt::Key_Home);
    Keys(Qt::Key_Delete, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("beta\ndelta"));
    Keys(Qt::Key_End);
    Keys(Qt::Key_Delete, 1, Qt::ControlModifier);  // the line break is a word of its own
    QCOMPARE(memo_->toPlainText(), QString("betadelta"));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("alpha beta\ndelta"));
  }

  void charactersOutsideTheBasicPlane() {
    const QString face = QString::fromUcs4(U"\U0001F600");
    memo_->setPlainText("a" + face + "b");
    Keys(Qt::Key_Right, 2);
    QCOMPARE(memo_->CursorPosition(), (TextPosition{0, 3}));  // over the pair at once
    Keys(Qt::Key_Backspace);
    QCOMPARE(memo_->toPlainText(), QString("ab"));
  }

  void mouseSelectsByWordsAndLines() {
    memo_->setPlainText("first line, here\nsecond line\nthird");
    QTest::mouseClick(memo_.get(), Qt::LeftButton, {}, At(0, 2));
    QTest::mouseClick(memo_.get(), Qt::LeftButton, Qt::ShiftModifier, At(1, 3));
    QCOMPARE(memo_->SelectedText(), QString("rst line, here\nsec"));
    QTest::mouseDClick(memo_.get(), Qt::LeftButton, {}, At(0, 10));
    QCOMPARE(memo_->SelectedText(), QString(","));
    // Dragging on from a double-click takes whole words.
    QTest::mouseDClick(memo_.get(), Qt::LeftButton, {}, At(0, 7));
    QCOMPARE(memo_->SelectedText(), QString("line"));
    QTest::mouseMove(memo_.get(), At(1, 2));
    QCOMPARE(memo_->SelectedText(), QString("line, here\nsecond"));
    QTest::mouseRelease(memo_.get(), Qt::LeftButton, {}, At(1, 2));
    // A third click selects the line with its break.
    QTest::mouseDClick(memo_.get(), Qt::LeftButton, {}, At(1, 3));
    QTest::mouseClick(memo_.get(), Qt::LeftButton, {}, At(1, 3));
    QCOMPARE(memo_->SelectedText(), QString("second line\n"));
    // A click inside the selection puts the caret there.
    QTest::mouseClick(memo_.get(), Qt::LeftButton, {}, At(1, 4));
    QVERIFY(!memo_->HasSelection());
    QCOMPARE(memo_->CursorPosition(), (TextPosition{1, 4}));
  }

  void inputMethodComposes() {
    memo_->setPlainText("ab");
    Keys(Qt::Key_Right);
    QInputMethodEvent compose(QString::fromUtf8("\u306b"), {});
    QApplication::sendEvent(memo_.get(), &compose);
    QCOMPARE(memo_->PreeditText(), QString::fromUtf8("\u306b"));
    QCOMPARE(memo_->toPlainText(), QString("ab"));  // not in the text until committed
    const QRect caret = memo_->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY(caret.left() > At(0, 1).x());  // after the composed character
    QVERIFY(!memo_->grab().isNull());       // drawn in the line
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\u65e5\u672c"));
    QApplication::sendEvent(memo_.get(), &commit);
    QCOMPARE(memo_->PreeditText(), QString());
    QCOMPARE(memo_->toPlainText(), QString::fromUtf8("a\u65e5\u672cb"));
    QCOMPARE(memo_->inputMethodQuery(Qt::ImSurroundingText).toString(), memo_->LineText(0));
    QCOMPARE(memo_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    // A commit may replace text before the caret.
    QInputMethodEvent replace;
    replace.setCommitString("X", -2, 1);
    QApplication::sendEvent(memo_.get(), &replace);
    QCOMPARE(memo_->toPlainText(), QString::fromUtf8("aX\u672cb"));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString::fromUtf8("a\u65e5\u672cb"));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("ab"));
    // Of a long line the input method sees the part around the caret.
    memo_->setPlainText(QString(5000, 'x'));
    memo_->SetCursorPosition(TextPosition{0, 1000});
    memo_->SetCursorPosition(TextPosition{0, 3000}, true);
    QCOMPARE(memo_->inputMethodQuery(Qt::ImSurroundingText).toString().size(), 1024);
    QCOMPARE(memo_->inputMethodQuery(Qt::ImCursorPosition).toInt(), 512);
    QCOMPARE(memo_->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 0);
    QCOMPARE(memo_->inputMethodQuery(Qt::ImCurrentSelection).toString().size(), 512);
  }

  void largePasteKeptAsItCame() {
    // 5,000 lines of a statement, CR LF breaks, one of them not ASCII.
    QByteArray text;
    for (int i = 0; i < 5000; ++i) text += "   #" + QByteArray::number(i * 7919) + ":64h ,\r\n";
    text += "caf\xc3\xa9";
    auto* data = new QMimeData;
    data->setData("text/plain", text);
    QGuiApplication::clipboard()->setMimeData(data);
    memo_->setPlainText("<>");
    Keys(Qt::Key_Right);
    Keys(Qt::Key_V, 1, Qt::ControlModifier);
    QCOMPARE(memo_->LineCount(), 5001);
    QCOMPARE(memo_->LineText(0), QString("<   #0:64h ,"));
    QCOMPARE(memo_->LineText(4999), QString("   #39587081:64h ,"));
    QCOMPARE(memo_->LineText(5000), QString::fromUtf8("caf\u00e9>"));
    QCOMPARE(memo_->CursorPosition(), (TextPosition{5000, 4}));
    // Copied back out it is the same text.
    memo_->SetCursorPosition(TextPosition{0, 1});
    memo_->SetCursorPosition(TextPosition{5000, 4}, true);
    Keys(Qt::Key_C, 1, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/plain"), text);
    // Lines taken from it edit, undo and redo like any other.
    Keys(Qt::Key_Delete);
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("<>"));
    Keys(Qt::Key_Y, 1, Qt::ControlModifier);
    QCOMPARE(memo_->LineText(2500), QString("   #19797500:64h ,"));
    QCOMPARE(memo_->toPlainText().size(), text.size() - 5000 - 1 + 2);  // LF breaks, one é
  }

  void dropInsertsText() {
    memo_->setPlainText("one\ntwo");
    QMimeData data;
    data.setText("dropped\r\n");
    // The events of a drag from elsewhere: it enters, moves, and drops.
    QDragEnterEvent enter(At(0, 0), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo_.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(At(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo_.get(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(At(1, 1)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo_.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(memo_->toPlainText(), QString("one\ntdropped\nwo"));
    QCOMPARE(memo_->SelectedText(), QString("dropped\n"));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("one\ntwo"));
  }

  void movingTheSelection() {
    // What a drop of the area's own dragged selection does (the offscreen
    // platform runs no drags, so the drop itself is not played here).
    memo_->setPlainText("one two three\nfour");
    memo_->SetCursorPosition(TextPosition{0, 4});
    memo_->SetCursorPosition(TextPosition{0, 8}, true);  // "two "
    memo_->MoveSelectedText(TextPosition{1, 4});           // forwards, to another line
    QCOMPARE(memo_->toPlainText(), QString("one three\nfourtwo "));
    QCOMPARE(memo_->SelectedText(), QString("two "));
    memo_->MoveSelectedText(TextPosition{0, 0});  // backwards
    QCOMPARE(memo_->toPlainText(), QString("two one three\nfour"));
    QCOMPARE(memo_->SelectedText(), QString("two "));
    memo_->MoveSelectedText(TextPosition{0, 2});  // into itself: nothing
    QCOMPARE(memo_->toPlainText(), QString("two one three\nfour"));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);  // each move one step
    QCOMPARE(memo_->toPlainText(), QString("one three\nfourtwo "));
    Keys(Qt::Key_Z, 1, Qt::ControlModifier);
    QCOMPARE(memo_->toPlainText(), QString("one two three\nfour"));
    QCOMPARE(memo_->SelectedText(), QString("two "));
  }
};

QTEST_MAIN(MemoEditTest)
#include "memo_edit_test.moc"
