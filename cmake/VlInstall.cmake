# Installation layout, relative to the prefix:
#   bin/                        vlplay, vlsetup, vldos, vlremote (run path $ORIGIN/../lib/<triplet>/playmoor)
#   lib/<triplet>/playmoor/     libvlplatform, libtessel41 and libvelimage, the picture
#                               control module: the program's own libraries, which
#                               nothing outside it links (run path $ORIGIN)
#   share/playmoor/help/        the help pages
#   share/playmoor/screenshots/ the start screen, for the software centre's listing
#   share/playmoor/autostart/   the program's autostart entry, for the user to copy
#   share/applications/, share/icons/hicolor/, share/metainfo/, share/dbus-1/services/,
#   share/man/man1/, share/doc/playmoor/   the desktop's and the package's files
# lib/<triplet> is the platform's library folder (GNUInstallDirs); every run path is
# relative, so an installed tree works wherever it is unpacked.
include(GNUInstallDirs)
set(VL_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/playmoor)
set(VL_INSTALL_MODULEDIR ${VL_INSTALL_LIBDIR})
set(VL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/playmoor)
set(VL_INSTALL_HELPDIR ${VL_INSTALL_DATADIR}/help)
# The program's id on the desktop: its .desktop entry, icon and metainfo are named so.
set(VL_APP_ID com.velmora.Playmoor)

# Relative paths between the folders, for run paths and for vlsetup's module lookup.
file(RELATIVE_PATH VL_REL_BIN_TO_LIBDIR /_/${CMAKE_INSTALL_BINDIR} /_/${VL_INSTALL_LIBDIR})
file(RELATIVE_PATH VL_REL_BIN_TO_MODULEDIR /_/${CMAKE_INSTALL_BINDIR} /_/${VL_INSTALL_MODULEDIR})
file(RELATIVE_PATH VL_REL_MODULEDIR_TO_LIBDIR /_/${VL_INSTALL_MODULEDIR} /_/${VL_INSTALL_LIBDIR})
string(REGEX REPLACE "/$" "" VL_REL_MODULEDIR_TO_LIBDIR "${VL_REL_MODULEDIR_TO_LIBDIR}")
file(RELATIVE_PATH VL_REL_BUILD_BIN_TO_LIB ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
# Run path of a program in bin/ (a program added later takes the same).
set(VL_PROGRAM_RPATH "$ORIGIN/${VL_REL_BIN_TO_LIBDIR}")
if(VL_REL_MODULEDIR_TO_LIBDIR STREQUAL "")
  set(VL_MODULE_RPATH "$ORIGIN")
else()
  set(VL_MODULE_RPATH "$ORIGIN/${VL_REL_MODULEDIR_TO_LIBDIR}")
endif()

# vl_install_rules(): called once every target exists.
function(vl_install_rules)
  set_target_properties(vlplay vlsetup vldos PROPERTIES INSTALL_RPATH "${VL_PROGRAM_RPATH}")
  set_target_properties(platform tessel41 PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(velimage PROPERTIES INSTALL_RPATH "${VL_MODULE_RPATH}")

  # vldos, the MS-DOS session program, sits beside vlplay: that is where the program
  # looks for it, and where it looks for the vlplay it starts again.
  install(TARGETS vlplay vlsetup vldos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS platform tessel41 LIBRARY DESTINATION ${VL_INSTALL_LIBDIR})
  install(TARGETS velimage LIBRARY DESTINATION ${VL_INSTALL_MODULEDIR})

  # Help pages: every file dropped into res/help/ is installed (its README is not).
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/ DESTINATION ${VL_INSTALL_HELPDIR}
          PATTERN README.md EXCLUDE)
endfunction()
