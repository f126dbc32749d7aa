# Installation layout, relative to the prefix:
#   bin/                   vlplay, vlsetup, vldos (run path $ORIGIN/../lib)
#   lib/                   libvlplatform, libtessel41 (run path $ORIGIN)
#   lib/playmoor/          libvelimage, the picture control module (run path $ORIGIN/..)
#   share/playmoor/help/   the help pages
# lib/ is the platform's library folder (GNUInstallDirs); every run path is relative,
# so an installed tree works wherever it is unpacked.
include(GNUInstallDirs)
set(VL_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/playmoor)
set(VL_INSTALL_HELPDIR ${CMAKE_INSTALL_DATADIR}/playmoor/help)

# Relative paths between the folders, for run paths and for vlsetup's module lookup.
file(RELATIVE_PATH VL_REL_BIN_TO_LIBDIR /_/${CMAKE_INSTALL_BINDIR} /_/${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH VL_REL_BIN_TO_MODULEDIR /_/${CMAKE_INSTALL_BINDIR} /_/${VL_INSTALL_MODULEDIR})
file(RELATIVE_PATH VL_REL_MODULEDIR_TO_LIBDIR /_/${VL_INSTALL_MODULEDIR} /_/${CMAKE_INSTALL_LIBDIR})
string(REGEX REPLACE "/$" "" VL_REL_MODULEDIR_TO_LIBDIR "${VL_REL_MODULEDIR_TO_LIBDIR}")
file(RELATIVE_PATH VL_REL_BUILD_BIN_TO_LIB ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

# vl_install_rules(): called once every target exists.
function(vl_install_rules)
  set_target_properties(vlplay vlsetup vldos PROPERTIES INSTALL_RPATH "$ORIGIN/${VL_REL_BIN_TO_LIBDIR}")
  set_target_properties(platform tessel41 PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(velimage PROPERTIES INSTALL_RPATH "$ORIGIN/${VL_REL_MODULEDIR_TO_LIBDIR}")

  # vldos, the MS-DOS session program, sits beside vlplay: that is where the program
  # looks for it, and where it looks for the vlplay it starts again.
  install(TARGETS vlplay vlsetup vldos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS platform tessel41 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(TARGETS velimage LIBRARY DESTINATION ${VL_INSTALL_MODULEDIR})

  # Help pages: every file dropped into res/help/ is installed (its README is not).
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/help/ DESTINATION ${VL_INSTALL_HELPDIR}
          PATTERN README.md EXCLUDE)
endfunction()
