/*
 * Builds the argument list the program starts with, adding a platform option under Wine unless one
 * was already chosen.
 */
#include "platform/start_arguments.h"

#include <string_view>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tessaline {

bool RunningUnderWine() {
#if defined(_WIN32)
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

std::vector<char*> StartArguments(int argc, char** argv, bool underWine, bool platformChosen) {
  std::vector<char*> arguments(argv, argv + argc);
  bool chosen = platformChosen;
  for (int i = 1; i < argc && !chosen; ++i) {
    const std::string_view argument = argv[i];
    chosen = argument == "-platform" || argument == "--platform";
  }
  if (underWine && !chosen && argc > 0) {
    // Static because the returned list holds bare pointers to these arrays and outlives the call.
    static char option[] = "-platform";
    static char engine[] = "windows:fontengine=freetype";
    // Goes in after the program's name, which argc > 0 guarantees is there: "app x" becomes "app
    // -platform windows:fontengine=freetype x".
    arguments.insert(arguments.begin() + 1, {option, engine});
  }
  arguments.push_back(nullptr);
  return arguments;
}

}  // namespace tessaline
