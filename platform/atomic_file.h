#pragma once
// Writing a file whole or not at all, for every file the programs write
// (pictures, statements, the recovery file): the bytes go to a temporary
// file in the same folder, which then replaces the target in one rename,
// so a failed or interrupted write never leaves a partial file behind.

#include <cstdint>
#include <span>
#include <string>

namespace tessaline {

// Throws Failure with the system's reason.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace tessaline
