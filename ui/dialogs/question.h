#pragma once
// The editor's yes-or-no questions.
//
// A question shows in a modal box captioned with the application title (as
// the failure report is), with a question icon and the Yes and No buttons.
// No is the default button, and also the answer of Escape and of closing the
// box: a hasty Enter leaves things as they are.
//
// The box can be replaced (SetQuestionPresenter), as the failure report's
// can, so that tests give the answer instead of blocking on a modal dialog.

#include <QString>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace tessaline {

// Receives the caption and the question; returns true for Yes.
using QuestionPresenter = std::function<bool(const QString& caption, const QString& question)>;

// Replaces the presenter; an empty one restores the message box. Returns the
// previous one.
QuestionPresenter SetQuestionPresenter(QuestionPresenter presenter);

// Asks `question` through the current presenter; true when the answer is Yes.
// No is the default answer unless `yesByDefault`.
bool AskYesNo(const QString& question, bool yesByDefault = false);

// The question before unsaved changes are lost: Save, Discard or Cancel,
// with Save the default and Escape cancelling.
enum class SaveAnswer { kSave, kDiscard, kCancel };
using SaveQuestionPresenter = std::function<SaveAnswer(const QString& caption, const QString& question)>;
SaveQuestionPresenter SetSaveQuestionPresenter(SaveQuestionPresenter presenter);
SaveAnswer AskSaveChanges(const QString& question);

// Before a sprite of several frames or layers is saved as one picture (a
// PNG or BMP file): the current frame's picture, a sheet of all frames side
// by side, or nothing; the frame is the default and Escape cancels.
enum class FlattenAnswer { kFrame, kSheet, kCancel };
using FlattenQuestionPresenter = std::function<FlattenAnswer(const QString& caption, const QString& question)>;
FlattenQuestionPresenter SetFlattenQuestionPresenter(FlattenQuestionPresenter presenter);
FlattenAnswer AskFlatten(const QString& question);

// The boxes the two questions show, made ready to run: each button carries
// its access key.
std::unique_ptr<QMessageBox> NewYesNoBox(const QString& caption, const QString& question, bool yesByDefault,
                                         QWidget* parent = nullptr);
std::unique_ptr<QMessageBox> NewSaveChangesBox(const QString& caption, const QString& question,
                                               QWidget* parent = nullptr);

}  // namespace tessaline
