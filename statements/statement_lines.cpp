/*
 * Packs a statement's lines into one buffer and copies them out again, storing only where each
 * line ends, since a line begins where the one before it ended.
 */
#include "statements/statement_lines.h"

#include <cstring>

namespace tessaline {

StatementLines::StatementLines(const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const auto& l : lines) total += l.size();
  char* p = Allocate(total, lines.size());
  for (const auto& l : lines) {
    std::memcpy(p + length_, l.data(), l.size());
    length_ += l.size();
    EndLineAt(length_);
  }
}

char* StatementLines::Allocate(std::size_t capacity, std::size_t expectedLines) {
  // At least one character, so an empty statement has a buffer too.
  text_.reset(new char[capacity > 0 ? capacity : 1]);
  length_ = 0;
  ends_.clear();
  ends_.reserve(expectedLines);
  return text_.get();
}

std::string StatementLines::Joined(std::string_view lineBreak) const {
  std::string out;
  // Sized once: "ab" and "c" joined with CR LF need 3 + 2 * 2 = 7 characters. The copies below
  // check nothing, so length_ must reach the last line end.
  out.resize(length_ + size() * lineBreak.size());
  char* p = out.data();
  std::size_t begin = 0;
  for (std::size_t end : ends_) {
    std::memcpy(p, text_.get() + begin, end - begin);
    p += end - begin;
    std::memcpy(p, lineBreak.data(), lineBreak.size());
    p += lineBreak.size();
    begin = end;
  }
  return out;
}

std::vector<std::string> StatementLines::ToVector() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace tessaline
