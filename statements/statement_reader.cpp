#include "statements/statement_reader.h"

#include "statements/dimgrob_reader.h"
#include "statements/icon_reader.h"

namespace tessaline {

StatementKind KindOfStatement(std::string_view text) {
  const std::string_view keyword = text.substr(0, 4);
  return keyword == "ICON" || keyword == "icon" ? StatementKind::Icon : StatementKind::Dimgrob;
}

StatementReadResult ReadStatement(std::string_view text, EditorState& editor) {
  const StatementKind kind = KindOfStatement(text);
  if (kind == StatementKind::Icon) return {kind, ReadIconStatement(text, editor), 0};
  const std::size_t pixels = ReadDimgrobStatement(text, editor);
  return {kind, true, pixels};
}

}  // namespace tessaline
