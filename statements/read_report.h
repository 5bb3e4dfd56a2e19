#pragma once
// What a statement reader did to the editor, and what it could not do.

#include <cstddef>
#include <string>

namespace tessaline {

struct ReadReport {
  // False when the reader changed nothing at all: the text held no
  // statement it could read, or a size it could not take.
  bool pictureRead = false;
  // How many of the Picture's pixels got a value from the statement.
  std::size_t pixelsRead = 0;
  // Why the picture was not read, or not read whole, in words for the
  // user; empty when every pixel was read. The editor shows it in its
  // failure report; the pixels read before stay.
  std::string problem;
};

}  // namespace tessaline
