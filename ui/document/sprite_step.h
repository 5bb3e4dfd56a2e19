#pragma once
// An undo step of the sprite's own: a timeline command (a new frame, a
// layer removed, a layer hidden, ...), a flip or a new canvas size of
// every cel, or the other cels following a size change of the current one.
//
// It keeps the document before and after: copies of the sprite whose
// pictures share their grids with the sprite's until one side changes, so
// a step costs the pixels it changed. Undo and redo hand the window the
// document to show. A step that follows a size change of the current cel
// keeps the edited picture out of it (`keepPicture`): that picture's
// changes are the history's picture steps' own, below and above it.

#include <QUndoCommand>
#include <functional>
#include <utility>

#include "core/sprite_document.h"

namespace tessaline {

class SpriteStep : public QUndoCommand {
 public:
  using Show = std::function<void(const SpriteDocument& document, bool keepPicture)>;

  SpriteStep(const QString& text, SpriteDocument before, SpriteDocument after, bool keepPicture, Show show)
      : QUndoCommand(text),
        before_(std::move(before)),
        after_(std::move(after)),
        keepPicture_(keepPicture),
        show_(std::move(show)) {}

  void undo() override { show_(before_, keepPicture_); }
  // The first redo is the push: the window shows the change already.
  void redo() override {
    if (pushed_) show_(after_, keepPicture_);
    pushed_ = true;
  }

 private:
  SpriteDocument before_;
  SpriteDocument after_;
  bool keepPicture_;
  Show show_;
  bool pushed_ = false;
};

}  // namespace tessaline
