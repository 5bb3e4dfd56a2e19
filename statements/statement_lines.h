#pragma once
// A statement as a list of lines, kept as one text buffer with the line
// boundaries beside it: a 4096 x 4096 picture gives hundreds of thousands
// of lines, and one buffer spares an allocation per line and lets the
// caller join them with its own line break in a single copy.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

class StatementLines {
 public:
  StatementLines() = default;
  explicit StatementLines(const std::vector<std::string>& lines);

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_.get() + begin, ends_[i] - begin);
  }
  std::string_view back() const { return (*this)[size() - 1]; }
  // All lines back to back, without breaks.
  std::string_view Text() const { return std::string_view(text_.get(), length_); }

  // Every line followed by `lineBreak`, the last included.
  std::string Joined(std::string_view lineBreak) const;
  std::vector<std::string> ToVector() const;

  // For writers: uninitialised room for `capacity` characters (the old
  // content is dropped), the line ends as offsets into it, and the final
  // length of the text.
  char* Allocate(std::size_t capacity, std::size_t expectedLines);
  void EndLineAt(std::size_t end) { ends_.push_back(end); }
  void ReopenLastLine() { ends_.pop_back(); }
  void SetLength(std::size_t length) { length_ = length; }

 private:
  std::unique_ptr<char[]> text_;
  std::size_t length_ = 0;
  std::vector<std::size_t> ends_;  // where each line ends in text_
};

}  // namespace tessaline
