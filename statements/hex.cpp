/*
 * Copies only the counted digits into a string.
 */
#include "statements/hex.h"

namespace tessaline {

std::string UInt64ToHex(std::uint64_t value) {
  // FormatHex64 stores all 16 bytes, even for "0".
  char buffer[16];
  return std::string(buffer, static_cast<std::size_t>(FormatHex64(value, buffer)));
}

}  // namespace tessaline
