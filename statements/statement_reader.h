#pragma once
// "Get Picture From Text": which of the two statements a text holds, and
// reading it into the editor.

#include <cstddef>
#include <string_view>

#include "statements/editor_state.h"

namespace tessaline {

enum class StatementKind { Dimgrob, Icon };

// An ICON statement when the first four characters are exactly "ICON" or
// exactly "icon" ("Icon" is not one); any other text, however it begins, is
// read as a DIMGROB_P statement.
StatementKind KindOfStatement(std::string_view text);

struct StatementReadResult {
  StatementKind kind = StatementKind::Dimgrob;
  // False only for an ICON statement whose PNG could not be read: then the
  // editor is unchanged. A DIMGROB_P statement is always read, as far as
  // its literals go.
  bool pictureRead = false;
  // For a DIMGROB_P statement: how many pixels got a literal. Fewer than
  // the Picture has means the statement ended early.
  std::size_t dimgrobPixelsRead = 0;
};

StatementReadResult ReadStatement(std::string_view text, EditorState& editor);

}  // namespace tessaline
