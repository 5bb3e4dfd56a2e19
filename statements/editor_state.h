#pragma once
// The editor as the statement readers (and the command-line converter) see
// it: the two size boxes, the Importing flag, the size change and the
// Picture. The window implements it with its real widgets; EditorModel
// (editor_model.h) is a plain model of the same state for the converter and
// the tests. Keeping the readers on this interface lets one implementation
// serve both.

#include <string>
#include <string_view>

#include "core/picture.h"

namespace tessaline {

class EditorState {
 public:
  virtual ~EditorState() = default;

  virtual Picture& GetPicture() = 0;

  virtual std::string WidthText() const = 0;   // the width box
  virtual std::string HeightText() const = 0;  // the height box
  // Setting a box to a text different from the one it holds runs the size
  // change (TrackBar1Change), as typing does; the same text runs nothing.
  virtual void SetWidthText(std::string_view text) = 0;
  virtual void SetHeightText(std::string_view text) = 0;

  // While set, the size change does nothing.
  virtual bool Importing() const = 0;
  virtual void SetImporting(bool importing) = 0;

  // The colour of the transparent swatch: pixels the readers find
  // transparent take it, so that a statement read and written again keeps
  // them transparent.
  virtual ColorValue TransparentColor() const = 0;

  // The size change: unless Importing, reads both boxes and gives the
  // Picture their size; swallows its own failures.
  virtual void TrackBar1Change() = 0;
};

}  // namespace tessaline
