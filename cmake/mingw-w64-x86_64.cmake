# Cross-building the whole project (the editor against a static Qt built
# for MinGW, the converter and their tests) for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread
# needs), and running the results under wine.
#
# The runtime is linked in statically, so the programs need no DLLs beside
# them and run in a fresh wine prefix as they would on a bare Windows.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)

# Libraries and headers only from the cross sysroot (zlib comes from
# libz-mingw-w64-dev there); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
# The static Qt for Windows (script/test-windows unpacks or builds it into
# build-deps/qt6-mingw64-static); its host tools (moc, rcc, uic) are the
# build machine's Qt of the same version, at QT_HOST_PATH.
if(TESSALINE_QT_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${TESSALINE_QT_MINGW_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${TESSALINE_QT_MINGW_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest and test discovery start the Windows programs through wine (Debian
# puts the 64-bit loader outside PATH), by way of run-under-wine, which
# tries again when wine failed to start a program at all.
find_program(TESSALINE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TESSALINE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine ${TESSALINE_WINE})
endif()
unset(_triple)
set(ZLIB_USE_STATIC_LIBS ON)  # no zlib DLL beside the programs
