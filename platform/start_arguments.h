#pragma once
// The editor's command line as the window toolkit gets it.
//
// Under wine the toolkit's default font engine on Windows leaves the text
// of single-line boxes undrawn (the Width and Height boxes show empty,
// though they hold and take their numbers); its FreeType engine draws all
// of it. So under wine, and only there, the editor asks for that engine,
// unless the command line or the environment already chooses a platform.

#include <vector>

namespace tessaline {

// Whether this Windows program runs under wine rather than on Windows
// itself (wine's ntdll has an export Windows' has not); false on every
// other system.
bool RunningUnderWine();

// The arguments `argv[0..argc)` with "-platform windows:fontengine=freetype"
// after the program's name when `underWine` and neither the arguments
// ("-platform NAME" or "--platform NAME") nor the environment
// (`platformChosen`: QT_QPA_PLATFORM is set) choose a platform already;
// otherwise the arguments unchanged. The list ends with a null pointer, as
// argv does, and is not counted in the arguments: size() - 1 of them. Its
// strings are argv's own or static, and the toolkit may reorder the list.
std::vector<char*> StartArguments(int argc, char** argv, bool underWine, bool platformChosen);

}  // namespace tessaline
