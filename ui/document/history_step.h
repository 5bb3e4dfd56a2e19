#pragma once
// An undo step that keeps data the history's byte budget counts: pixels
// recorded along the way (PictureStep) or those a resize cut off or
// replaced (ResizeStep). Beyond the budget the oldest such steps drop what
// they keep and can no longer be undone.

#include <QString>
#include <QUndoCommand>
#include <cstddef>
#include <cstdint>

namespace tessaline {

class HistoryStep : public QUndoCommand {
 public:
  explicit HistoryStep(const QString& text) : QUndoCommand(text) {}

  // Where the picture was when the step was made, when it is one of
  // several (a cel of a sprite, EditHistory::PlaceOfEdit); -1 otherwise.
  std::int64_t place = -1;

  // The memory the step holds now.
  virtual std::size_t Bytes() const = 0;
  virtual bool Expired() const = 0;
  // Drops what it holds, `why` shown after its name.
  virtual void Expire(const QString& why) = 0;
};

}  // namespace tessaline
