// The yes-or-no question box as the user meets it, under the offscreen
// platform: what it offers, and the answer each way of leaving it gives.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/dialogs/failure_report.h"
#include "ui/dialogs/question.h"

using namespace tessaline;

class QuestionTest : public QObject {
  Q_OBJECT

 private:
  // The question box on the screen, or null.
  static QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
    return nullptr;
  }

 private slots:
  void theBoxAnswersNoUnlessYesIsChosen_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Enter") << "enter" << false;  // No is the default button
    QTest::newRow("Escape") << "escape" << false;
    QTest::newRow("No clicked") << "no" << false;
    QTest::newRow("Yes clicked") << "yes" << true;
  }
  void theBoxAnswersNoUnlessYesIsChosen() {
    QFETCH(QString, how);
    QFETCH(bool, yes);
    QWidget window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Looked at and answered from the box's own event loop.
    bool seen = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QAbstractButton* defaultButton = nullptr;
    QAbstractButton* noButton = nullptr;
    bool modal = false;
    QWidget* parent = nullptr;
    QTimer::singleShot(0, this, [&] {
      QMessageBox* box = ShownBox();
      if (box == nullptr) return;  // AskYesNo then cannot return: the test hangs and fails
      seen = true;
      caption = box->windowTitle();
      text = box->text();
      icon = box->icon();
      buttons = box->standardButtons();
      defaultButton = box->defaultButton();
      noButton = box->button(QMessageBox::No);
      modal = box->isModal();
      parent = box->parentWidget();
      if (how == "enter") {
        QTest::keyClick(box, Qt::Key_Return);
      } else if (how == "escape") {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        box->button(how == "yes" ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });

    QCOMPARE(AskYesNo(QStringLiteral("Close without saving the colours?")), yes);
    QVERIFY(seen);
    QCOMPARE(caption, ApplicationTitle(QCoreApplication::applicationFilePath()));
    QCOMPARE(text, QStringLiteral("Close without saving the colours?"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(noButton != nullptr);
    QCOMPARE(defaultButton, noButton);
    QVERIFY(modal);
    QCOMPARE(parent, &window);
    QVERIFY(ShownBox() == nullptr);
  }

  void aPresenterAnswersInTheBoxsPlace() {
    QStringList asked;
    SetQuestionPresenter([&](const QString& caption, const QString& question) {
      asked << caption << question;
      return true;
    });
    QVERIFY(AskYesNo(QStringLiteral("Go on?")));
    QCOMPARE(asked, QStringList({ApplicationTitle(QCoreApplication::applicationFilePath()), "Go on?"}));

    // Setting an empty one hands back the previous and restores the box.
    const QuestionPresenter previous = SetQuestionPresenter({});
    QVERIFY(previous);
    QVERIFY(previous(QString(), QString()));
    QTimer::singleShot(0, this, [] {
      if (QMessageBox* box = ShownBox()) box->button(QMessageBox::No)->click();
    });
    QVERIFY(!AskYesNo(QStringLiteral("Go on?")));
    QCOMPARE(asked.size(), 4);
  }
};

QTEST_MAIN(QuestionTest)
#include "question_test.moc"
