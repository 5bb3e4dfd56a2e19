/*
 * Asks the user a yes-or-no question, what to do with unsaved changes, or how to flatten a sprite,
 * and returns the answer. Each Ask function builds the caption from the executable's name, then
 * calls the presenter of its own kind if one is set and otherwise runs a modal box over the active
 * window. The presenters are separate static slots, so replacing one leaves the other kinds of
 * question on their boxes. The box builders stand apart from running the box, so a box can be made
 * and examined without exec().
 */
#include "ui/dialogs/question.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "ui/dialogs/failure_report.h"

namespace tessaline {
namespace {

// The slot is created empty on the first call and handed out by reference, so the setter and
// AskYesNo work on the same object.
QuestionPresenter& CurrentPresenter() {
  static QuestionPresenter presenter;
  return presenter;
}

bool ShowMessageBox(const QString& caption, const QString& question, bool yesByDefault) {
  // The box has both this pointer and a parent widget as owner. The pointer must let go first,
  // which the end of this function sees to; deleting the box also takes it off the parent's list
  // of children.
  const std::unique_ptr<QMessageBox> box = NewYesNoBox(caption, question, yesByDefault, QApplication::activeWindow());
  return box->exec() == QMessageBox::Yes;
}

SaveQuestionPresenter& CurrentSavePresenter() {
  static SaveQuestionPresenter presenter;
  return presenter;
}

SaveAnswer ShowSaveBox(const QString& caption, const QString& question) {
  const std::unique_ptr<QMessageBox> box = NewSaveChangesBox(caption, question, QApplication::activeWindow());
  // With standard buttons, exec() returns the value of the button clicked, so the answer can be
  // read straight from it.
  switch (box->exec()) {
    case QMessageBox::Save:
      return SaveAnswer::kSave;
    case QMessageBox::Discard:
      return SaveAnswer::kDiscard;
    // Cancel, Escape and closing the box arrive here, as would any value not named above.
    default:
      return SaveAnswer::kCancel;
  }
}

FlattenQuestionPresenter& CurrentFlattenPresenter() {
  static FlattenQuestionPresenter presenter;
  return presenter;
}

FlattenAnswer ShowFlattenBox(const QString& caption, const QString& question) {
  QMessageBox box(QMessageBox::Question, caption, question, QMessageBox::NoButton, QApplication::activeWindow());
  // This button and the next share a role, so the role cannot tell them apart; the pointers are
  // kept for comparing after exec().
  QAbstractButton* frame = box.addButton(QMessageBox::tr("Current &Frame"), QMessageBox::AcceptRole);
  QAbstractButton* sheet = box.addButton(QMessageBox::tr("&Sheet of All Frames"), QMessageBox::AcceptRole);
  QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
  cancel->setText(QMessageBox::tr("&Cancel"));
  // addButton made a QPushButton, so the cast back from the base pointer holds; setDefaultButton
  // takes that type.
  box.setDefaultButton(static_cast<QPushButton*>(frame));
  box.setEscapeButton(cancel);
  box.exec();
  // For buttons with custom texts the value of exec() is opaque, so the answer comes from
  // clickedButton(). Escape reports the Cancel button and falls through to kCancel.
  if (box.clickedButton() == frame) return FlattenAnswer::kFrame;
  if (box.clickedButton() == sheet) return FlattenAnswer::kSheet;
  return FlattenAnswer::kCancel;
}

}  // namespace

FlattenQuestionPresenter SetFlattenQuestionPresenter(FlattenQuestionPresenter presenter) {
  // Taken out before the new presenter goes in, so the caller can hand it back later to restore
  // it.
  FlattenQuestionPresenter previous = std::move(CurrentFlattenPresenter());
  CurrentFlattenPresenter() = std::move(presenter);
  return previous;
}

FlattenAnswer AskFlatten(const QString& question) {
  const QString caption = ApplicationTitle(QCoreApplication::applicationFilePath());
  if (CurrentFlattenPresenter()) return CurrentFlattenPresenter()(caption, question);
  return ShowFlattenBox(caption, question);
}

// Every button has its access key (Alt+S, Alt+D, Alt+C, Alt+Y, Alt+N),
// whatever texts the platform gives the standard buttons.
std::unique_ptr<QMessageBox> NewYesNoBox(const QString& caption, const QString& question, bool yesByDefault,
                                         QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Question, caption, question,
                                           QMessageBox::Yes | QMessageBox::No, parent);
  // button() returns null for a button the box lacks, so each one given a text here must also be
  // among the flags passed above.
  box->button(QMessageBox::Yes)->setText(QMessageBox::tr("&Yes"));
  box->button(QMessageBox::No)->setText(QMessageBox::tr("&No"));
  box->setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
  // Set apart from the default button: with yesByDefault, Enter answers Yes while Escape and
  // closing the box still answer No.
  box->setEscapeButton(QMessageBox::No);
  return box;
}

std::unique_ptr<QMessageBox> NewSaveChangesBox(const QString& caption, const QString& question, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, caption, question,
                                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box->button(QMessageBox::Save)->setText(QMessageBox::tr("&Save"));
  box->button(QMessageBox::Discard)->setText(QMessageBox::tr("&Discard"));
  box->button(QMessageBox::Cancel)->setText(QMessageBox::tr("&Cancel"));
  box->setDefaultButton(QMessageBox::Save);
  box->setEscapeButton(QMessageBox::Cancel);
  return box;
}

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
  // The presenter gets no word of yesByDefault; that choice reaches the message box alone.
  if (CurrentPresenter()) return CurrentPresenter()(caption, question);
  return ShowMessageBox(caption, question, yesByDefault);
}

}  // namespace tessaline
