#pragma once
// Failures raised by core and statements. Callers present them: the editor
// shows the message in its one failure report, the command-line converter
// prints it with the file's name. Nothing below ui/ opens a dialog.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tessaline {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A grid that cannot be made: larger than the Picture's bound, or refused by
// the allocator.
class OutOfResources : public Failure {
 public:
  OutOfResources() : Failure("Out of system resources") {}
};

// A picture with a side beyond the Picture's bound. Its message is the one
// every refused size gives; callers that can say more (the converter) use
// the size it carries.
class PictureTooLarge : public OutOfResources {
 public:
  PictureTooLarge(std::int64_t width, std::int64_t height) : width(width), height(height) {}
  std::int64_t width;
  std::int64_t height;
};

}  // namespace tessaline
