/*
 * Puts yes/no and save/discard/cancel questions to the user in modal message boxes, unless a
 * presenter is installed for that kind of question, which then gives the answer instead. Each kind
 * has its own presenter slot, and the setters return the previous one so that a caller can put it
 * back.
 */
#include "ui/question.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/failure_report.h"

namespace tessaline {
namespace {

QuestionPresenter& CurrentPresenter() {
  // Starts empty, which makes AskYesNo show the message box.
  static QuestionPresenter presenter;
  return presenter;
}

bool ShowMessageBox(const QString& caption, const QString& question, bool yesByDefault) {
  QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::Yes | QMessageBox::No,
                  QApplication::activeWindow());
  box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
  // Escape or closing the box answers No, even when Yes is the default button.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

SaveQuestionPresenter& CurrentSavePresenter() {
  static SaveQuestionPresenter presenter;
  return presenter;
}

SaveAnswer ShowSaveBox(const QString& caption, const QString& question) {
  QMessageBox box(QMessageBox::Warning, caption, question,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveAnswer::kSave;
    case QMessageBox::Discard:
      return SaveAnswer::kDiscard;
    // Cancel, Escape and closing the box all end here, so only an explicit click on Discard gives
    // up changes.
    default:
      return SaveAnswer::kCancel;
  }
}

}  // namespace

SaveQuestionPresenter SetSaveQuestionPresenter(SaveQuestionPresenter presenter) {
  SaveQuestionPresenter previous = std::move(CurrentSavePresenter());
  CurrentSavePresenter() = std::move(presenter);
  return previous;
}

SaveAnswer AskSaveChanges(const QString& question) {
  const QString caption = ApplicationTitle(QCoreApplication::applicationFilePath());
  if (CurrentSavePresenter()) return CurrentSavePresenter()(caption, question);
  return ShowSaveBox(caption, question);
}

QuestionPresenter SetQuestionPresenter(QuestionPresenter presenter) {
  QuestionPresenter previous = std::move(CurrentPresenter());
  CurrentPresenter() = std::move(presenter);
  return previous;
}

bool AskYesNo(const QString& question, bool yesByDefault) {
  const QString caption = ApplicationTitle(QCoreApplication::applicationFilePath());
  // `yesByDefault` matters only to the message box; a presenter gets just the caption and
  // question.
  if (CurrentPresenter()) return CurrentPresenter()(caption, question);
  return ShowMessageBox(caption, question, yesByDefault);
}

}  // namespace tessaline
