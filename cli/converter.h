#pragma once
// The command-line converter: the editor's conversions without a window.

namespace tessaline::cli {

// Runs one command line and returns the exit code: 0 done, 1 bad input (one
// line on standard error naming the file and the reason), 2 usage error.
int Run(int argc, char** argv);

}  // namespace tessaline::cli
