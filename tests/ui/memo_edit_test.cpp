// Memo1's text area on its own, driven by keys and the mouse: typing and
// line breaks, deleting across lines, selecting, the clipboard keys, and a
// statement's lines kept and edited.

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "statements/statement_lines.h"
#include "ui/memo_edit.h"

using namespace tessaline;

class MemoEditTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MemoEdit> memo_;

  void Keys(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) QTest::keyClick(memo_.get(), key, modifiers);
  }

 private slots:
  void init() {
    memo_ = std::make_unique<MemoEdit>();
    memo_->resize(300, 120);
    memo_->show();
    QVERIFY(QTest::qWaitForWindowActive(memo_.get()));
    memo_->setFocus();
  }
  void cleanup() { memo_.reset(); }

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
};

QTEST_MAIN(MemoEditTest)
#include "memo_edit_test.moc"
