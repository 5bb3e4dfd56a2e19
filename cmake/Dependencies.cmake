# Where the libraries built from source or taken from the system come from:
# lodepng (the PNG codec), giflib (GIF files) and GoogleTest. This is the
# only place that decides it; everything that needs lodepng links the
# target tessaline_lodepng, what needs giflib tessaline_giflib, the tests
# link GTest::gtest_main.
#
# lodepng
#
# TESSALINE_LODEPNG_SOURCE_DIR empty (the normal build): the system's header
# and shared library, Debian's liblodepng-dev.
#
# TESSALINE_LODEPNG_SOURCE_DIR set: a folder holding lodepng.h and
# lodepng.cpp, compiled here as a static library with the project's compile
# options. The fuzz and sanitizer builds use it with Debian's own source
# package (script/fetch-lodepng unpacks it into build-deps/lodepng-src/), so
# the codec gets the fuzzer's coverage instrumentation and the sanitizers
# like our own code does; any build with no system library (a cross-build)
# can use it the same way. It must be included after the project's compile
# options are set, and before the folders that link it.

set(TESSALINE_LODEPNG_SOURCE_DIR "" CACHE PATH
    "Folder with lodepng.h and lodepng.cpp to compile in (empty: the system's lodepng)")

if(TESSALINE_LODEPNG_SOURCE_DIR)
  get_filename_component(_lodepng_dir "${TESSALINE_LODEPNG_SOURCE_DIR}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
  foreach(_file lodepng.h lodepng.cpp)
    if(NOT EXISTS "${_lodepng_dir}/${_file}")
      message(FATAL_ERROR "TESSALINE_LODEPNG_SOURCE_DIR is ${_lodepng_dir}, which holds no ${_file}")
    endif()
  endforeach()
  message(STATUS "lodepng: compiled from ${_lodepng_dir}")
  add_library(tessaline_lodepng STATIC "${_lodepng_dir}/lodepng.cpp")
  # SYSTEM like the installed header, and searched before /usr/include, so
  # the header always matches the code compiled here.
  target_include_directories(tessaline_lodepng SYSTEM PUBLIC "${_lodepng_dir}")
  unset(_file)
  unset(_lodepng_dir)
else()
  find_path(LODEPNG_INCLUDE_DIR lodepng.h REQUIRED)
  find_library(LODEPNG_LIBRARY lodepng REQUIRED)
  message(STATUS "lodepng: the system's, ${LODEPNG_LIBRARY}")
  add_library(tessaline_lodepng INTERFACE)
  target_include_directories(tessaline_lodepng SYSTEM INTERFACE "${LODEPNG_INCLUDE_DIR}")
  target_link_libraries(tessaline_lodepng INTERFACE "${LODEPNG_LIBRARY}")
endif()

# giflib
#
# TESSALINE_GIFLIB_SOURCE_DIR empty (the normal build): the system's
# gif_lib.h and libgif through CMake's FindGIF (Debian's libgif-dev; vcpkg's
# giflib on Windows).
#
# TESSALINE_GIFLIB_SOURCE_DIR set: Debian's source folder of giflib
# (script/fetch-giflib unpacks it into build-deps/giflib-src/), whose C
# files of the library proper are compiled here as a static library: the
# cross-build and the WebAssembly module, which have no giflib to link,
# and the fuzz and sanitizer builds, so that the fuzzer sees the decoder's
# coverage and the sanitizers check it. giflib's own warnings are not ours
# to fix and are silenced.

set(TESSALINE_GIFLIB_SOURCE_DIR "" CACHE PATH
    "giflib's source folder to compile in (empty: the system's giflib)")

if(TESSALINE_GIFLIB_SOURCE_DIR)
  get_filename_component(_giflib_dir "${TESSALINE_GIFLIB_SOURCE_DIR}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
  set(_giflib_files dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_hash.c openbsd-reallocarray.c quantize.c)
  foreach(_file gif_lib.h ${_giflib_files})
    if(NOT EXISTS "${_giflib_dir}/${_file}")
      message(FATAL_ERROR "TESSALINE_GIFLIB_SOURCE_DIR is ${_giflib_dir}, which holds no ${_file}")
    endif()
  endforeach()
  enable_language(C)
  message(STATUS "giflib: compiled from ${_giflib_dir}")
  list(TRANSFORM _giflib_files PREPEND "${_giflib_dir}/")
  add_library(tessaline_giflib STATIC ${_giflib_files})
  target_include_directories(tessaline_giflib SYSTEM PUBLIC "${_giflib_dir}")
  if(MSVC)
    target_compile_options(tessaline_giflib PRIVATE /w)
  else()
    target_compile_options(tessaline_giflib PRIVATE -w)
  endif()
  unset(_file)
  unset(_giflib_files)
  unset(_giflib_dir)
else()
  find_package(GIF 5 REQUIRED)
  message(STATUS "giflib: the system's, ${GIF_LIBRARIES}")
  add_library(tessaline_giflib INTERFACE)
  target_link_libraries(tessaline_giflib INTERFACE GIF::GIF)
endif()

# GoogleTest
#
# TESSALINE_GOOGLETEST_SOURCE_DIR empty (the normal build): the system's
# package, Debian's libgtest-dev. Set (a cross-build sets it to Debian's
# /usr/src/googletest, package googletest, by default): compiled here with
# the project's compiler, since no library for the target is installed.
if(TESSALINE_BUILD_TESTS)
  set(_googletest_default "")
  if(CMAKE_CROSSCOMPILING)
    set(_googletest_default /usr/src/googletest)
  endif()
  set(TESSALINE_GOOGLETEST_SOURCE_DIR "${_googletest_default}" CACHE PATH
      "GoogleTest's source folder to compile in (empty: the system's GoogleTest)")
  unset(_googletest_default)
  if(TESSALINE_GOOGLETEST_SOURCE_DIR)
    if(NOT EXISTS "${TESSALINE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
      message(FATAL_ERROR "TESSALINE_GOOGLETEST_SOURCE_DIR is ${TESSALINE_GOOGLETEST_SOURCE_DIR}, which holds no CMakeLists.txt")
    endif()
    message(STATUS "GoogleTest: compiled from ${TESSALINE_GOOGLETEST_SOURCE_DIR}")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory("${TESSALINE_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
