/*
 * Picks a reader by the text's first four characters and turns either reader's report into one
 * result.
 */
#include "statements/statement_reader.h"

#include "statements/dimgrob_reader.h"
#include "statements/icon_reader.h"

namespace tessaline {

StatementKind KindOfStatement(std::string_view text) {
  // substr stops at the end of the text, so a shorter or empty one matches neither keyword and
  // goes to the DIMGROB_P reader.
  const std::string_view keyword = text.substr(0, 4);
  return keyword == "ICON" || keyword == "icon" ? StatementKind::Icon : StatementKind::Dimgrob;
}

StatementReadResult ReadStatement(std::string_view text, EditorState& editor) {
  const StatementKind kind = KindOfStatement(text);
  if (kind == StatementKind::Icon) {
    ReadReport report = ReadIconStatement(text, editor);
    return {kind, report.pictureRead, 0, std::move(report.problem)};
  }
  ReadReport report = ReadDimgrobStatement(text, editor);
  return {kind, report.pictureRead, report.pixelsRead, std::move(report.problem)};
}

}  // namespace tessaline
