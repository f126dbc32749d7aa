# The Debian package: `cpack -G DEB` in a build tree (tools/package.sh makes a
# Release tree and the package). It holds whatever the install rules install, so a
# program that comes with its own install rule is packaged without a change here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME playmoor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "${VL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sofa-friendly launcher for games and other programs")
# The first line of the package's description is the summary above.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Playmoor keeps a catalogue of games and other programs under four categories,\n"
  "shows them as large pictures and starts the one picked with an infrared remote\n"
  "control, a game controller, the keyboard or the mouse. Windows programs run in\n"
  "the program's own Wine prefix, MS-DOS programs in DOSBox; a program that needs\n"
  "its CD starts once the CD is found. The package holds the program (vlplay), its\n"
  "look library, its picture control, the data set-up (vlsetup) and the\n"
  "remote-control companion (vlremote).")
set(CPACK_DEBIAN_PACKAGE_NAME playmoor)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VL_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": that section is for packages whose programs sit in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; the Qt platform plugin
# and GIO (libglib2.0-0, for the desktop's autorun switch) are loaded at run time
# and the fonts are only read, so they are named here (the image plugins read WebP
# pictures).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    "${CMAKE_BINARY_DIR}/lib" "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libglib2.0-0, fonts-liberation | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dosbox, wine, dbus-user-session | dbus-x11, qt6-image-formats-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# Files under /etc (the companion's autostart entry) are the administrator's.
configure_file(${CMAKE_SOURCE_DIR}/res/desktop/conffiles ${CMAKE_BINARY_DIR}/desktop/conffiles COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/desktop/conffiles)
include(CPack)
