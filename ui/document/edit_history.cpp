#include "ui/document/edit_history.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoCommand>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/picture_edit.h"
#include "statements/importing_scope.h"
#include "ui/dialogs/failure_report.h"
#include "ui/document/history_step.h"
#include "ui/document/operation_step.h"
#include "ui/document/resize_step.h"

namespace tessaline {

// One step on the stack. It is pushed after the action ran, so its first
// redo does nothing.
class PictureStep : public HistoryStep {
 public:
  PictureStep(EditHistory& history, const QString& text, int merge)
      : HistoryStep(text), history_(history), merge_(merge), name_(text) {
    history_.Registered(this);
  }
  ~PictureStep() override { history_.Unregistered(this); }

  void undo() override { history_.Apply(*this, true); }
  void redo() override {
    if (pushed_) history_.Apply(*this, false);
    pushed_ = true;
  }

  int Merge() const { return merge_; }
  bool Expired() const override { return edit_ == nullptr; }
  std::size_t Bytes() const override { return edit_ ? edit_->ByteSize() : 0; }
  const PictureEdit& Edit() const { return *edit_; }

  void Set(PictureEdit edit, const QString& widthBefore, const QString& heightBefore, const QString& widthAfter,
           const QString& heightAfter) {
    edit_ = std::make_unique<PictureEdit>(std::move(edit));
    widthBefore_ = widthBefore;
    heightBefore_ = heightBefore;
    widthAfter_ = widthAfter;
    heightAfter_ = heightAfter;
  }
  // Drops the recorded pixels: the step can no longer be undone.
  void Expire(const QString& why) override {
    edit_.reset();
    setText(name_ + QStringLiteral(" (") + why + QLatin1Char(')'));
  }

  const QString& WidthText(bool before) const { return before ? widthBefore_ : widthAfter_; }
  const QString& HeightText(bool before) const { return before ? heightBefore_ : heightAfter_; }

 private:
  EditHistory& history_;
  int merge_;
  QString name_;
  bool pushed_ = false;
  std::unique_ptr<PictureEdit> edit_;
  QString widthBefore_, heightBefore_, widthAfter_, heightAfter_;
};

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Only steps that keep pixels expire; operation steps can always be undone.
bool IsExpired(const QUndoCommand* command) {
  const auto* step = dynamic_cast<const HistoryStep*>(command);
  return step != nullptr && step->Expired();
}

}  // namespace

EditHistory::EditHistory(EditorState& editor, QObject* parent)
    : QObject(parent),
      editor_(editor),
      knownWidth_(Text(editor.WidthText())),
      knownHeight_(Text(editor.HeightText())) {
  undoAction_ = new QAction(tr("&Undo"), this);
  undoAction_->setShortcut(QKeySequence::Undo);
  redoAction_ = new QAction(tr("&Redo"), this);
  // Ctrl+Shift+Z and Ctrl+Y both redo, whatever the platform's first choice.
  redoAction_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  connect(undoAction_, &QAction::triggered, this, [this] {
    if (stack_.index() > 0 && !IsExpired(stack_.command(stack_.index() - 1))) stack_.undo();
  });
  connect(redoAction_, &QAction::triggered, this, [this] { stack_.redo(); });
  connect(&stack_, &QUndoStack::indexChanged, this, [this] { UpdateActions(); });
  UpdateActions();
}

EditHistory::~EditHistory() {
  editor_.GetPicture().SetChangeRecorder(nullptr);
  // The steps unregister themselves while the stack deletes them; the
  // window that listens to the stack may already be going.
  stack_.blockSignals(true);
  stack_.clear();
}

void EditHistory::Begin(const QString& text, int merge) {
  if (applying_) return;
  if (depth_++ > 0) return;
  Picture& picture = editor_.GetPicture();
  const bool continuing = merge != kNoMerge && open_ != nullptr && open_->Merge() == merge && openRecorder_ &&
                          stack_.index() == stack_.count() && stack_.count() > 0 &&
                          stack_.command(stack_.count() - 1) == open_;
  continuing_ = continuing;
  if (continuing) {
    recorder_ = std::move(openRecorder_);
  } else {
    CloseMerge();
    recorder_ = std::make_unique<EditRecorder>(picture);
    startWidth_ = picture.GetWidth();
    startHeight_ = picture.GetHeight();
    // A box's change event comes after its text changed: the texts before
    // the step are the ones the last step left.
    widthBefore_ = knownWidth_;
    heightBefore_ = knownHeight_;
  }
  text_ = text;
  merge_ = merge;
  picture.SetChangeRecorder(recorder_.get());
}

void EditHistory::End() {
  if (applying_) return;
  if (depth_ == 0 || --depth_ > 0) return;
  Picture& picture = editor_.GetPicture();
  picture.SetChangeRecorder(nullptr);
  const bool endMerge = std::exchange(endMergeAtEnd_, false);
  if (!recorder_) return;
  // Closed by a step's scope as it goes, so nothing may escape: a record
  // that cannot be made (memory ran out) costs the history, never the
  // picture or the program.
  try {
    Record(endMerge);
  } catch (...) {
    ForgetAfterFailure();
  }
  // A typing run keeps the grid's memory for its next key; otherwise a
  // grid that shrank gives back what it no longer needs.
  if (open_ == nullptr) picture.ReleaseSpareMemory();
}

void EditHistory::Record(bool endMerge) {
  Picture& picture = editor_.GetPicture();
  PictureEdit edit = recorder_->Finish(picture);
  const QString widthAfter = Text(editor_.WidthText());
  const QString heightAfter = Text(editor_.HeightText());
  knownWidth_ = widthAfter;
  knownHeight_ = heightAfter;

  if (continuing_) {
    continuing_ = false;
    // Going on with the open step: it now reaches from its first state to
    // this one. Saved after its first part, the document is changed again.
    open_->Set(std::move(edit), open_->WidthText(true), open_->HeightText(true), widthAfter, heightAfter);
    openRecorder_ = std::move(recorder_);
    if (endMerge) CloseMerge();
    if (stack_.cleanIndex() == stack_.index()) stack_.resetClean();
    KeepWithinBudget();
    UpdateActions();
    emit Changed();
    return;
  }

  if (edit.IsEmpty()) {
    recorder_.reset();
    return;
  }
  auto made = std::make_unique<PictureStep>(*this, text_, merge_);
  made->Set(std::move(edit), widthBefore_, heightBefore_, widthAfter, heightAfter);
  if (made->Bytes() > kByteBudget) made->Expire(tr("too large to undo"));
  PictureStep* step = made.get();
  stack_.push(made.release());
  if (merge_ != kNoMerge && !step->Expired() && !endMerge) {
    open_ = step;
    openRecorder_ = std::move(recorder_);
  } else {
    recorder_.reset();
  }
  KeepWithinBudget();
  UpdateActions();
  emit Changed();
}

void EditHistory::ForgetAfterFailure() {
  recorder_.reset();
  continuing_ = false;
  CloseMerge();
  // The picture now holds a change no step knows of: the steps before it
  // would take it back to states that never were. They go; the picture
  // stays as the user left it, unsaved.
  stack_.clear();
  stack_.resetClean();
  knownWidth_ = Text(editor_.WidthText());
  knownHeight_ = Text(editor_.HeightText());
  UpdateActions();
  emit Changed();
  ReportFailure(tr("There was not enough memory to keep this change for undo. The change stays, and the steps "
                   "before it can no longer be undone."));
}

void EditHistory::RevertOpenStep() {
  if (applying_ || depth_ == 0 || !recorder_) return;
  // The recorder keeps what each pixel was when the step began; writing
  // that back is seen by it as changes to pixels it has kept already.
  Picture& picture = editor_.GetPicture();
  // What lies beyond the start size is new in this step: dropped first, it
  // is not copied into the edit that takes the rest back. A picture grown
  // to 8192 x 8192 by a run costs no copy of itself at the run's next key.
  if (picture.GetWidth() > startWidth_) picture.SetWidth(startWidth_);
  if (picture.GetHeight() > startHeight_) picture.SetHeight(startHeight_);
  recorder_->Finish(picture).Undo(picture);
}

void EditHistory::RevertOpenStep(std::int32_t width, std::int32_t height) {
  if (applying_ || depth_ == 0 || !recorder_) return;
  Picture& picture = editor_.GetPicture();
  recorder_->Finish(picture).UndoToSize(picture, width, height);
}

std::optional<EditHistory::RunStart> EditHistory::OpenSizeRunStart() const {
  if (open_ == nullptr || (open_->Merge() != kWidthBoxMerge && open_->Merge() != kHeightBoxMerge) ||
      stack_.index() != stack_.count() || stack_.count() == 0 || stack_.command(stack_.count() - 1) != open_) {
    return std::nullopt;
  }
  RunStart start{editor_.GetPicture(), open_->WidthText(true), open_->HeightText(true)};
  // A copy of its own: the live picture's recorder and view hear nothing.
  start.picture.SetChangeRecorder(nullptr);
  start.picture.SetChangeListener(nullptr);
  open_->Edit().Undo(start.picture);
  return start;
}

void EditHistory::EndMerge(int merge) {
  if (depth_ > 0) {
    // Within a step (a focus change while a handler runs): the step ends
    // the merging when it closes.
    if (merge_ == merge) endMergeAtEnd_ = true;
    return;
  }
  if (open_ != nullptr && open_->Merge() == merge) {
    CloseMerge();
    editor_.GetPicture().ReleaseSpareMemory();
  }
}

void EditHistory::Clear() {
  CloseMerge();
  knownWidth_ = Text(editor_.WidthText());
  knownHeight_ = Text(editor_.HeightText());
  stack_.clear();
  UpdateActions();
}

std::size_t EditHistory::Bytes() const {
  std::size_t bytes = 0;
  for (const HistoryStep* step : steps_) bytes += step->Bytes();
  return bytes;
}

void EditHistory::Apply(const PictureStep& step, bool undo) {
  if (step.Expired()) return;
  GoToPlaceOf(step);
  CloseMerge();
  applying_ = true;
  {
    ImportingScope importing(editor_);
    Picture& picture = editor_.GetPicture();
    if (undo) {
      step.Edit().Undo(picture);
    } else {
      step.Edit().Redo(picture);
    }
    // The boxes' change events find Importing set and do nothing.
    editor_.SetWidthText(step.WidthText(undo).toStdString());
    editor_.SetHeightText(step.HeightText(undo).toStdString());
  }
  // PicWidth, PicHeight and the view follow the boxes; the Picture has
  // their size already.
  editor_.TrackBar1Change();
  knownWidth_ = Text(editor_.WidthText());
  knownHeight_ = Text(editor_.HeightText());
  applying_ = false;
  editor_.GetPicture().ReleaseSpareMemory();
  emit Changed();
}

void EditHistory::RunOperation(const QString& text, const ImageOperation& operation) {
  if (applying_) return;
  Picture& picture = editor_.GetPicture();
  if (depth_ > 0) {
    // Part of a larger step, whose recorder keeps the pixels.
    operation.ApplyTo(picture);
    return;
  }
  // A typing run ends here: its recorder must not take the operation for
  // typing.
  CloseMerge();
  const QString widthBefore = knownWidth_;
  const QString heightBefore = knownHeight_;
  const QString widthAfter = operation.SwapsSides() ? heightBefore : widthBefore;
  const QString heightAfter = operation.SwapsSides() ? widthBefore : heightBefore;
  applying_ = true;
  try {
    ImportingScope importing(editor_);
    operation.ApplyTo(picture);
    editor_.SetWidthText(widthAfter.toStdString());
    editor_.SetHeightText(heightAfter.toStdString());
  } catch (...) {
    applying_ = false;
    throw;
  }
  editor_.TrackBar1Change();
  knownWidth_ = Text(editor_.WidthText());
  knownHeight_ = Text(editor_.HeightText());
  applying_ = false;
  auto* step = new OperationStep(*this, text, operation, widthBefore, heightBefore, knownWidth_, knownHeight_);
  step->place = PlaceOfEdit ? PlaceOfEdit() : -1;
  stack_.push(step);
  emit Changed();
}

void EditHistory::ApplyOperation(const OperationStep& step, bool undo) {
  if (GoToPlace && step.place >= 0) GoToPlace(step.place);
  CloseMerge();
  applying_ = true;
  try {
    ImportingScope importing(editor_);
    (undo ? step.Operation().Inverse() : step.Operation()).ApplyTo(editor_.GetPicture());
    editor_.SetWidthText(step.WidthText(undo).toStdString());
    editor_.SetHeightText(step.HeightText(undo).toStdString());
  } catch (...) {
    // Only a quarter turn of a picture that is not square allocates.
    applying_ = false;
    ForgetAfterFailedApply();
    return;
  }
  editor_.TrackBar1Change();
  knownWidth_ = Text(editor_.WidthText());
  knownHeight_ = Text(editor_.HeightText());
  applying_ = false;
  emit Changed();
}

void EditHistory::ForgetAfterFailedApply() {
  // The picture stays as it was while the stack has moved past the step:
  // the history no longer matches it and goes, once the stack is done with
  // the step.
  QMetaObject::invokeMethod(
      this,
      [this] {
        CloseMerge();
        stack_.clear();
        stack_.resetClean();
        knownWidth_ = Text(editor_.WidthText());
        knownHeight_ = Text(editor_.HeightText());
        UpdateActions();
        emit Changed();
        ReportFailure(tr("There was not enough memory to take this step. The picture stays as it is, and the "
                         "history is cleared."));
      },
      Qt::QueuedConnection);
}

void EditHistory::RunResize(const QString& text, const PictureResize& resize) {
  if (applying_) return;
  Picture& picture = editor_.GetPicture();
  if (depth_ > 0) {
    // Part of a larger step, whose recorder keeps the pixels.
    resize.ApplyTo(picture);
    return;
  }
  auto step = std::make_unique<ResizeStep>(*this, text, resize, picture.GetWidth(), picture.GetHeight());
  CloseMerge();
  const QString widthBefore = knownWidth_;
  const QString heightBefore = knownHeight_;
  applying_ = true;
  try {
    ImportingScope importing(editor_);
    step->Run(picture);
    // As the boxes show any picture's size (TForm1::MatchSizeToPicture).
    editor_.SetWidthText(std::to_string(picture.GetWidth()));
    editor_.SetHeightText(std::to_string(picture.GetHeight()));
  } catch (...) {
    applying_ = false;
    throw;
  }
  editor_.TrackBar1Change();
  knownWidth_ = Text(editor_.WidthText());
  knownHeight_ = Text(editor_.HeightText());
  applying_ = false;
  step->SetTexts(widthBefore, heightBefore, knownWidth_, knownHeight_);
  if (step->Bytes() > kByteBudget) step->Expire(tr("too large to undo"));
  stack_.push(step.release());
  KeepWithinBudget();
  UpdateActions();
  emit Changed();
}

void EditHistory::ApplyResize(ResizeStep& step, bool undo) {
  if (undo && step.Expired()) return;
  GoToPlaceOf(step);
  CloseMerge();
  applying_ = true;
  try {
    ImportingScope importing(editor_);
    if (undo) {
      step.TakeBack(editor_.GetPicture());
    } else {
      step.Run(editor_.GetPicture());
    }
    editor_.SetWidthText(step.WidthText(undo).toStdString());
    editor_.SetHeightText(step.HeightText(undo).toStdString());
  } catch (...) {
    // A new grid the allocator refused.
    applying_ = false;
    ForgetAfterFailedApply();
    return;
  }
  editor_.TrackBar1Change();
  knownWidth_ = Text(editor_.WidthText());
  knownHeight_ = Text(editor_.HeightText());
  applying_ = false;
  KeepWithinBudget();
  editor_.GetPicture().ReleaseSpareMemory();
  emit Changed();
}

void EditHistory::Registered(HistoryStep* step) {
  step->place = PlaceOfEdit ? PlaceOfEdit() : -1;
  steps_.push_back(step);
}

void EditHistory::GoToPlaceOf(const HistoryStep& step) {
  if (GoToPlace && step.place >= 0) GoToPlace(step.place);
}

void EditHistory::Unregistered(HistoryStep* step) {
  steps_.erase(std::remove(steps_.begin(), steps_.end(), step), steps_.end());
  if (open_ == step) CloseMerge();
}

void EditHistory::CloseMerge() {
  open_ = nullptr;
  openRecorder_.reset();
}

void EditHistory::KeepWithinBudget() {
  std::size_t bytes = Bytes();
  // The oldest steps go first; they are at the bottom of the stack, below
  // anything that could be redone.
  for (HistoryStep* step : steps_) {
    if (bytes <= kByteBudget) break;
    // A step that holds nothing now (a resize undone) frees nothing.
    if (step->Expired() || step == open_ || step->Bytes() == 0) continue;
    bytes -= step->Bytes();
    step->Expire(tr("dropped from the history"));
  }
}

void EditHistory::UpdateActions() {
  const int index = stack_.index();
  const QUndoCommand* below = index > 0 ? stack_.command(index - 1) : nullptr;
  const bool canUndo = below != nullptr && !IsExpired(below);
  undoAction_->setEnabled(canUndo);
  if (below == nullptr) {
    undoAction_->setText(tr("&Undo"));
  } else if (canUndo) {
    undoAction_->setText(tr("&Undo %1").arg(below->text()));
  } else {
    undoAction_->setText(tr("Can't &Undo %1").arg(below->text()));
  }
  redoAction_->setEnabled(stack_.canRedo());
  redoAction_->setText(stack_.canRedo() ? tr("&Redo %1").arg(stack_.redoText()) : tr("&Redo"));
}

}  // namespace tessaline
