# zlib for the WebAssembly build: the library web/CMakeLists.txt compiles
# from Debian's source, under the name find_package(ZLIB) gives.
if(NOT TARGET tessaline_zlib)
  message(FATAL_ERROR "FindZLIB (web/cmake): tessaline_zlib is not defined yet")
endif()
if(NOT TARGET ZLIB::ZLIB)
  add_library(ZLIB::ZLIB ALIAS tessaline_zlib)
endif()
set(ZLIB_FOUND TRUE)
set(ZLIB_INCLUDE_DIRS "${TESSALINE_ZLIB_SOURCE_DIR}")
set(ZLIB_LIBRARIES tessaline_zlib)
