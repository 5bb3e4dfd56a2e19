# The Debian package, made by `cpack -G DEB` in a configured build folder
# (script/package does it all). It holds what `cmake --install` installs,
# under /usr. Its dependencies are computed from the programs' shared
# libraries by dpkg-shlibdeps (from dpkg-dev).

set(TESSALINE_PACKAGE_MAINTAINER "Tessaline developers <tessaline@users.noreply.github.com>"
    CACHE STRING "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaline)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tessaline developers")
set(CPACK_PACKAGE_CONTACT "${TESSALINE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pixel editor for Corvadis calculator programs")
# Lines as they stand in the control file; cpack indents them and writes
# the empty line between the paragraphs as " .".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tessaline paints small pictures with three pens, one for each mouse\n"
    "button, and writes them as the DIMGROB_P and ICON statements that\n"
    "programs for the Corvadis graphing calculators build graphics with. It\n"
    "reads such statements, BMP and PNG files and clipboard pictures back.\n"
    "\n"
    "The package holds the editor, tessaline, and the command-line converter,\n"
    "tessaline-cli, with their manual pages, a menu entry and an icon.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tessaline_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSALINE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/tessaline/tessaline")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the plugin for the window system (X11, Wayland) at run time, so
# the programs' libraries do not name it; without it the editor cannot
# open a window. The computed dependencies are added to this one.
if(TESSALINE_BUILD_UI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
