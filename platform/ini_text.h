#pragma once
// The text of an ini-style settings file: "[Section]" header lines, each
// followed by "name=value" lines.
//
// Parsing never fails. A line that is neither a header nor a name=value pair
// (a comment, a blank line, binary garbage) is kept as it stands and is
// otherwise ignored, so a damaged file still yields every value that can be
// read. Rewriting keeps every line it does not change, so whatever else the
// file holds survives a save. Section and value names compare without regard
// to the case of ASCII letters, so a hand-written "[colors]" still counts.
//
// The file layer (ini_settings_store.cpp) only moves bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view text);

  // The text after the first "=" of the first line named `name` in a section
  // named `section`; empty when there is none. The view lives until the next
  // change.
  std::optional<std::string_view> Find(std::string_view section, std::string_view name) const;

  bool HasSection(std::string_view section) const;

  // Makes `name=value` the value of `name` in `section`: replaces the line
  // that Find would read, or adds one at the end of the first such section,
  // or adds the section at the end of the text.
  void Set(std::string_view section, std::string_view name, std::string_view value);

  // The whole text, every line ended by "\n".
  std::string Text() const;

 private:
  // A line is a span of buffer_: the text read in, followed by every line
  // written since. Spans keep a large damaged file's many short lines cheap.
  struct Span {
    std::size_t offset = 0;
    std::size_t length = 0;
  };

  std::string_view LineAt(std::size_t i) const { return {buffer_.data() + lines_[i].offset, lines_[i].length}; }
  Span Append(std::string_view text);

  std::string buffer_;
  std::vector<Span> lines_;
};

}  // namespace tessaline
