#pragma once
// Writing a file whole or not at all, for every file the programs write
// (pictures, statements, the recovery file): the bytes go to a temporary
// file in the same folder, which then replaces the target in one rename,
// so a failed or interrupted write never leaves a partial file behind.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/failure.h"

namespace tessaline {

// What a write throws, before anything is made, when `path` names an
// existing file whose permissions do not let the user write it: a file
// without write permission for the user (root may write any, as with cp),
// one on a read-only file system, on Windows one with the read-only
// attribute. Its message is "PATH is read-only", PATH as the caller gave
// it. The folder alone would let the rename replace such a file; the
// write does not step around the file's own permissions.
class ReadOnlyFile : public Failure {
 public:
  explicit ReadOnlyFile(const std::string& path) : Failure(path + " is read-only") {}
};

// When `path` is a symbolic link, the file at the end of its chain is
// written and the links stay. An existing file keeps its mode; a new one
// gets 0666 less the umask. A signal that ends the program part way
// (SIGINT, SIGTERM, SIGHUP) removes the temporary file first. Throws
// Failure with the system's reason, "Not a regular file" when `path`
// names a device, a pipe or a socket, or ReadOnlyFile.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data);

// The same with the bytes made while they are written: `produce` hands
// them, a piece at a time, to the function it is given, so that a large
// file is never held whole. Whatever `produce` throws ends the write as a
// failure does: the temporary file goes and the target stays as it was.
using AtomicFilePieces = std::function<void(std::span<const std::uint8_t>)>;
void WriteFileAtomically(const std::string& path, const std::function<void(const AtomicFilePieces&)>& produce);

}  // namespace tessaline
