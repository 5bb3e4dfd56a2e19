#pragma once
// A first run's settings for a widget test. Elsewhere each test points
// XDG_CONFIG_HOME at a folder of its own and empties it; on Windows the
// editor keeps its settings in the registry of the current user, shared by
// every test program under one wine prefix, so the key is removed instead
// (the test programs run one at a time there).

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tessaline::test {

inline void ForgetSavedSettings() {
#if defined(_WIN32)
  ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Quorvane/Ostravel/Tilvenna");
#endif
}

}  // namespace tessaline::test
