/*
 * Holds the text as one buffer and a list of line spans in file order, and works out what each
 * line means anew whenever a lookup or a change walks the list. Interpret alone decides what a
 * line is, so Find, HasSection and Set agree on it. Set adds new text at the buffer's end and
 * points the list at it, so replaced text stays in the buffer unused. Text joins the lines the
 * list still names.
 */
#include "platform/ini_text.h"

namespace tessaline {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// What one line says. A file written on another system may end its lines
// with CR LF; the CR belongs to neither the name nor the value.
struct LineMeaning {
  enum Kind { kOther, kHeader, kValue } kind = kOther;
  std::string_view name;   // the section's name for a header
  std::string_view value;  // the text after "=" for a value
};

// The header test comes before the search for "=", so "[a=b]" is a header and not a value. Only
// the name is trimmed: " panel0 = 128" gives the name "panel0" and the value " 128". The views
// returned point into `line`.
LineMeaning Interpret(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string_view trimmed = Trim(line);
  if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']')
    return {LineMeaning::kHeader, Trim(trimmed.substr(1, trimmed.size() - 2)), {}};
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return {};
  const std::string_view name = Trim(line.substr(0, eq));
  if (name.empty()) return {};
  return {LineMeaning::kValue, name, line.substr(eq + 1)};
}

}  // namespace

// A line break belongs to no span: "a\n\nb" gives {0, 1}, {2, 0} and {3, 1}. A break at the very
// end starts no further line, so loading and saving adds no blank line.
IniText::IniText(std::string_view text) : buffer_(text) {
  std::size_t start = 0;
  while (start < buffer_.size()) {
    std::size_t end = buffer_.find('\n', start);
    if (end == std::string::npos) end = buffer_.size();
    lines_.push_back({start, end - start});
    start = end + 1;
  }
}

// Each header decides anew whether the section matches, so sections that repeat a name are
// searched as one, in file order. Values above the first header belong to no section and are not
// found.
std::optional<std::string_view> IniText::Find(std::string_view section, std::string_view name) const {
  bool inSection = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineMeaning m = Interpret(LineAt(i));
    if (m.kind == LineMeaning::kHeader)
      inSection = SameName(m.name, section);
    else if (inSection && m.kind == LineMeaning::kValue && SameName(m.name, name))
      return m.value;
  }
  return std::nullopt;
}

bool IniText::HasSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineMeaning m = Interpret(LineAt(i));
    if (m.kind == LineMeaning::kHeader && SameName(m.name, section)) return true;
  }
  return false;
}

void IniText::Set(std::string_view section, std::string_view name, std::string_view value) {
  std::string line;
  line.reserve(name.size() + 1 + value.size());
  line.append(name).append("=").append(value);

  // The line Find reads, else the place after the first section's last value.
  bool inSection = false;
  bool firstSectionDone = false;
  std::optional<std::size_t> insertAfter;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineMeaning m = Interpret(LineAt(i));
    if (m.kind == LineMeaning::kHeader) {
      if (inSection) firstSectionDone = true;
      inSection = SameName(m.name, section);
      // The header is the place until a value turns up, so an empty section gets its first value
      // right below its header.
      if (inSection && !firstSectionDone && !insertAfter) insertAfter = i;
    } else if (inSection && m.kind == LineMeaning::kValue) {
      if (SameName(m.name, name)) {
        lines_[i] = Append(line);
        return;
      }
      // Blank lines and comments do not move the place: with the header at 0, a value at 1 and a
      // blank line at 2, the new line goes in at 2, ahead of the blank one.
      if (!firstSectionDone) insertAfter = i;
    }
  }
  if (insertAfter) {
    const Span span = Append(line);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAfter) + 1, span);
    return;
  }
  std::string header;
  header.append("[").append(section).append("]");
  const Span headerSpan = Append(header);
  const Span valueSpan = Append(line);
  lines_.push_back(headerSpan);
  lines_.push_back(valueSpan);
}

std::string IniText::Text() const {
  std::size_t size = 0;
  for (const Span& s : lines_) size += s.length + 1;
  std::string text;
  text.reserve(size);
  for (std::size_t i = 0; i < lines_.size(); ++i) text.append(LineAt(i)).push_back('\n');
  return text;
}

IniText::Span IniText::Append(std::string_view text) {
  const Span span{buffer_.size(), text.size()};
  buffer_.append(text);
  return span;
}

}  // namespace tessaline
