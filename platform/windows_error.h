#pragma once
// Windows: the system's reason for a failed call, worded as the other
// systems word it where there is a match, so that messages read the same
// everywhere; otherwise the system's own text.

#if defined(_WIN32)

#include <windows.h>

namespace tessaline {

[[noreturn]] void ThrowWindowsError(DWORD error);

}  // namespace tessaline

#endif
