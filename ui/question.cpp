#include "ui/question.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/failure_report.h"

namespace tessaline {
namespace {

QuestionPresenter& CurrentPresenter() {
  static QuestionPresenter presenter;
  return presenter;
}

bool ShowMessageBox(const QString& caption, const QString& question) {
  QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

QuestionPresenter SetQuestionPresenter(QuestionPresenter presenter) {
  QuestionPresenter previous = std::move(CurrentPresenter());
  CurrentPresenter() = std::move(presenter);
  return previous;
}

bool AskYesNo(const QString& question) {
  const QString caption = ApplicationTitle(QCoreApplication::applicationFilePath());
  if (CurrentPresenter()) return CurrentPresenter()(caption, question);
  return ShowMessageBox(caption, question);
}

}  // namespace tessaline
