#pragma once
// The picture's undo history: one QUndoStack step per user action (a
// stroke from press to release, a Fill, an import, a size change), each
// holding only the pixels it changed (PictureEdit) and the size boxes'
// texts on either side. The Image menu's flips, turns and shifts hold just
// the operation instead, and are undone by its inverse (operation_step.h);
// Canvas Size and Scale keep only the pixels they lose (resize_step.h).
//
// Handlers mark their steps with a StepScope. Steps nest: an import that
// sets the size boxes is one step, not three. Size changes typed into one
// box one after another (a typing run, until the box's editing finishes)
// merge into one step, so that typing "20" over "16" is undone at once,
// pixels and all.
//
// Undo and redo go through the same guarded path as the imports: with
// Importing set, the Picture is taken back or forward and the boxes get
// their texts; then the size change brings PicWidth, PicHeight and the
// view in line.
//
// The history keeps at most kByteBudget of recorded pixels: beyond it the
// oldest steps are dropped (they stay listed, but can no longer be
// undone), and a step larger than the whole budget is not undoable.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/picture.h"
#include "statements/editor_state.h"

class QAction;

namespace tessaline {

class EditRecorder;
class HistoryStep;
class OperationStep;
class PictureStep;
class ResizeStep;
struct ImageOperation;
struct PictureResize;

// Keys for steps that merge with the step before them when it has the same
// key (QUndoCommand ids).
enum StepMerge : int {
  kNoMerge = -1,
  kWidthBoxMerge = 1,
  kHeightBoxMerge = 2,
  kSelectionMerge = 3,  // a selection's pixels from the lift to the drop
};

class EditHistory : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kByteBudget = std::size_t{256} << 20;

  EditHistory(EditorState& editor, QObject* parent = nullptr);
  ~EditHistory() override;

  QUndoStack* Stack() { return &stack_; }

  // When the picture is one of several (a cel of a sprite's frame): where
  // edits are made now, and how to go back there. Each step keeps the
  // place it was made in, and its undo and redo go back there first.
  std::function<std::int64_t()> PlaceOfEdit;
  std::function<void(std::int64_t)> GoToPlace;
  // Whether a step is being undone or redone now.
  bool Applying() const { return applying_; }

  // Opens a step, or nests in the open one. While undo or redo runs,
  // nothing is recorded.
  void Begin(const QString& text, int merge = kNoMerge);
  // Closes the step opened by the matching Begin; the outermost close
  // pushes the step when it changed anything.
  void End();

  // Whether the step just begun, the outermost one, goes on with the step
  // before it (same merge key, nothing else since): a typing run goes on.
  bool Continuing() const { return !applying_ && depth_ == 1 && continuing_; }

  // Takes the picture back to where the open step began, the step staying
  // open: a shape being dragged is drawn anew at each move, and each change
  // of a typing run resizes the picture as the run found it. Costs the
  // pixels the step changed, not a copy of the picture.
  void RevertOpenStep();
  // The same, the picture then sized width x height as SetWidth and
  // SetHeight would size it, at once: a size box's typing run passing
  // through "8" on its way to "8000" grows no 8192 x 8192 grid back between
  // its keys, only the size the next key asks for.
  void RevertOpenStep(std::int32_t width, std::int32_t height);

  // Where a size box's typing run between its keys started from: the
  // picture and the boxes' texts that undoing the run would give back.
  // Nothing when no such run is open. The picture shares the live grid
  // until the run's changes are taken back in it, so it costs at most one
  // copy, and only while a run is open.
  struct RunStart {
    Picture picture;
    QString widthText;
    QString heightText;
  };
  std::optional<RunStart> OpenSizeRunStart() const;

  // Ends the merging of steps with key `merge`: the next change starts a
  // step of its own. Other keys' merging goes on.
  void EndMerge(int merge);

  // Forgets every step (a new or another document).
  void Clear();

  // Pixels held by all steps, in bytes.
  std::size_t Bytes() const;

  // Edit > Undo and Edit > Redo: texts "Undo <step>" and "Redo <step>",
  // enabled when there is a step they can take; a step dropped for the
  // budget cannot be undone, and the Undo text says so.
  QAction* UndoAction() const { return undoAction_; }
  QAction* RedoAction() const { return redoAction_; }

  // Runs `operation` as a step of its own that keeps the operation, not
  // pixels (operation_step.h): the boxes' texts swap when it turns the
  // picture a quarter, and the size change follows. Within an open step it
  // is recorded there as pixels instead. Fails as the operation does, with
  // nothing changed and nothing pushed.
  void RunOperation(const QString& text, const ImageOperation& operation);

  // Canvas Size and Scale, as RunOperation: a step of its own keeping the
  // change and what it loses (resize_step.h), the boxes given the new
  // size; within an open step, recorded there as pixels.
  void RunResize(const QString& text, const PictureResize& resize);

  // Applied by PictureStep, OperationStep and ResizeStep.
  void Apply(const PictureStep& step, bool undo);
  void ApplyOperation(const OperationStep& step, bool undo);
  void ApplyResize(ResizeStep& step, bool undo);
  void Registered(HistoryStep* step);
  void Unregistered(HistoryStep* step);

 signals:
  // A step was recorded, grew, or was undone or redone.
  void Changed();

 private:
  // The outermost End's work: the step made from the recorder and pushed.
  void Record(bool endMerge);
  // When the record could not be made: the history goes, and the user is
  // told; the picture keeps the change.
  void ForgetAfterFailure();
  void CloseMerge();
  // When undo or redo could not be done: the history goes once the stack
  // is done with the step, and the user is told.
  void ForgetAfterFailedApply();
  void KeepWithinBudget();
  // Back to the place `step` was made in (PlaceOfEdit), before it is
  // undone or redone.
  void GoToPlaceOf(const HistoryStep& step);
  void UpdateActions();

  EditorState& editor_;
  QUndoStack stack_;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  int depth_ = 0;
  bool applying_ = false;

  // The step being recorded.
  std::unique_ptr<EditRecorder> recorder_;
  QString text_;
  int merge_ = kNoMerge;
  bool continuing_ = false;
  bool endMergeAtEnd_ = false;
  // The picture's size when the recorder in use began.
  std::int32_t startWidth_ = 0;
  std::int32_t startHeight_ = 0;
  QString widthBefore_;
  QString heightBefore_;
  // The box texts as the last step, undo or redo left them.
  QString knownWidth_;
  QString knownHeight_;
  // The last step pushed stays open for merging while it is on top and
  // nothing else happened since: its recorder goes on.
  PictureStep* open_ = nullptr;
  std::unique_ptr<EditRecorder> openRecorder_;

  std::vector<HistoryStep*> steps_;  // in the order they were pushed
};

// Marks a handler's step: Begin at construction, End at destruction,
// also when the handler fails part way.
class StepScope {
 public:
  StepScope(EditHistory* history, const QString& text, int merge = kNoMerge) : history_(history) {
    if (history_ != nullptr) history_->Begin(text, merge);
  }
  ~StepScope() {
    if (history_ != nullptr) history_->End();
  }
  StepScope(const StepScope&) = delete;
  StepScope& operator=(const StepScope&) = delete;

 private:
  EditHistory* history_;
};

}  // namespace tessaline
