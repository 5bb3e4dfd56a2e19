#pragma once
// File input and output for the converter: whole inputs read with a bound,
// outputs written whole or not at all.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaline::cli {

// Nothing the converter reads is larger than this: the biggest picture
// (8192 x 8192) as a 32-bit BMP or as a statement stays well below it.
inline constexpr std::size_t kMaxInputBytes = std::size_t{1} << 30;

// Reads the whole file, or standard input for "-". Throws Failure with the
// system's reason ("No such file or directory") or "Input is too large".
std::vector<std::uint8_t> ReadInput(const std::string& path);

// Writes `data` to a temporary file beside `path`, then renames it over
// `path`, so a failed write never leaves a partial file. When `path` is a
// symbolic link, the file at the end of its chain is written and the links
// stay. An existing file keeps its mode; a new one gets 0666 less the umask.
// Throws Failure with the system's reason, or "Not a regular file" when
// `path` names a device, a pipe or a socket.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> data);

}  // namespace tessaline::cli
