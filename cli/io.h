#pragma once
// Input for the converter: whole inputs read with a bound. Outputs are
// written with platform/atomic_file.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaline::cli {

// Nothing the converter reads is larger than this: the biggest picture
// (8192 x 8192) as a DIMGROB_P statement with CR LF line ends takes about
// 375 MiB, as a 32-bit BMP 256 MiB. A longer input is refused as soon as
// it passes the bound (a regular file at once, from its size).
inline constexpr std::size_t kMaxInputBytes = std::size_t{400} << 20;

// Reads the whole file, or standard input for "-". Throws Failure with the
// system's reason ("No such file or directory") or "Input is too large".
std::vector<std::uint8_t> ReadInput(const std::string& path);

}  // namespace tessaline::cli
