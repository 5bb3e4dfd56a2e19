#pragma once
// "Get Picture From Text": which of the two statements a text holds, and
// reading it into the editor.

#include <cstddef>
#include <string>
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
  // False when the editor is unchanged: the text held nothing the reader
  // could read (see `problem`).
  bool pictureRead = false;
  // For a DIMGROB_P statement: how many pixels got a literal.
  std::size_t dimgrobPixelsRead = 0;
  // What could not be read, for the user; empty when the picture was read
  // whole.
  std::string problem;
};

StatementReadResult ReadStatement(std::string_view text, EditorState& editor);

}  // namespace tessaline
