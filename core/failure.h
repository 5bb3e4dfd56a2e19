#pragma once
// Failures raised by core and statements. Callers present them: the editor
// shows the message in its one failure report, the command-line converter
// prints it with the file's name. Nothing below ui/ opens a dialog.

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

}  // namespace tessaline
