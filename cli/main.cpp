#include <string>
#include <vector>

#include "cli/converter.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  // Statements and pictures pass through the standard streams byte for
  // byte, and the arguments arrive whole whatever names they hold.
  tessaline::SetBinaryStandardStreams();
  // A file-size limit fails the write that reaches it, which is reported.
  tessaline::FailWritesPastFileSizeLimit();
  std::vector<std::string> arguments = tessaline::Utf8Arguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return tessaline::cli::Run(static_cast<int>(arguments.size()), pointers.data());
}
