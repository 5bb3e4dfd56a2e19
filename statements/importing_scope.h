#pragma once
// Sets the editor's Importing flag for the time a reader writes pixels, so
// that the size change stays still meanwhile, and clears it again however
// the reading ends: normally through End(), or on the way out of an
// exception.

#include "statements/editor_state.h"

namespace tessaline {

class ImportingScope {
 public:
  explicit ImportingScope(EditorState& editor) : editor_(editor) { editor_.SetImporting(true); }
  ~ImportingScope() {
    if (active_) editor_.SetImporting(false);
  }
  ImportingScope(const ImportingScope&) = delete;
  ImportingScope& operator=(const ImportingScope&) = delete;

  void End() {
    active_ = false;
    editor_.SetImporting(false);
  }

 private:
  EditorState& editor_;
  bool active_ = true;
};

}  // namespace tessaline
