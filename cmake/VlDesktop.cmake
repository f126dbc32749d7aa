# The program on the desktop: its .desktop entry, icons, AppStream metainfo, D-Bus
# activation file, autostart entry, screenshot, manual pages and package documents
# (res/desktop/). The help pages are also copied into the build tree's
# share/playmoor/help, so that a program run from bin/ finds them as an installed one
# does.
find_program(VL_GZIP gzip REQUIRED)

# The screenshot in the metainfo needs a web address; the PNG itself is installed
# under share/playmoor/screenshots/ for publishing there.
set(VL_SCREENSHOT_URL "" CACHE STRING
    "Web address of the start screen's screenshot (share/playmoor/screenshots/start-screen.png) for the AppStream metainfo; empty: no screenshot in the metainfo")
set(VL_PACKAGE_MAINTAINER "Velmora Playmoor maintainers <playmoor@velmora.example>" CACHE STRING
    "Maintainer named in the Debian package and its changelog")
set(VL_DEB_RELEASE 1 CACHE STRING "Debian revision of the package")
set(VL_DEB_VERSION "${PROJECT_VERSION}-${VL_DEB_RELEASE}")
# The release date: the last commit's when there is one, so that a build is repeatable.
execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                OUTPUT_VARIABLE _vl_epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0 OR _vl_epoch STREQUAL "")
  string(TIMESTAMP _vl_epoch "%s" UTC)
endif()
set(ENV{SOURCE_DATE_EPOCH} ${_vl_epoch})
string(TIMESTAMP VL_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP VL_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VL_SOURCE_DATE_EPOCH ${_vl_epoch})

function(vl_desktop_rules)
  set(src ${CMAKE_SOURCE_DIR}/res/desktop)
  set(gen ${CMAKE_BINARY_DIR}/desktop)

  # Help pages in the build tree, as installed.
  file(GLOB _pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/help/*.html)
  set(_copies)
  foreach(p IN LISTS _pages)
    get_filename_component(n ${p} NAME)
    set(out ${CMAKE_BINARY_DIR}/${VL_INSTALL_HELPDIR}/${n})
    add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy ${p} ${out} DEPENDS ${p} VERBATIM)
    list(APPEND _copies ${out})
  endforeach()

  # Manual pages and the changelog, compressed as Debian wants them.
  set(VL_DEB_VERSION ${VL_DEB_VERSION})
  configure_file(${src}/changelog.in ${gen}/changelog @ONLY)
  set(VL_METAINFO_SCREENSHOTS "")
  if(VL_SCREENSHOT_URL)
    string(CONCAT VL_METAINFO_SCREENSHOTS "  <screenshots>\n    <screenshot type=\"default\">\n"
           "      <caption>The start screen: the four categories as pictures</caption>\n"
           "      <image>${VL_SCREENSHOT_URL}</image>\n    </screenshot>\n  </screenshots>\n")
  endif()
  configure_file(${src}/playmoor.metainfo.xml.in ${gen}/${VL_APP_ID}.metainfo.xml @ONLY)
  set(_gz)
  foreach(page vlplay vlsetup vlremote vldos)
    configure_file(${src}/man/${page}.1 ${gen}/man/${page}.1 @ONLY)
    list(APPEND _gz man/${page}.1)
  endforeach()
  list(APPEND _gz changelog)
  set(_gzout)
  foreach(f IN LISTS _gz)
    add_custom_command(OUTPUT ${gen}/${f}.gz
      COMMAND ${VL_GZIP} -9nkf ${gen}/${f} DEPENDS ${gen}/${f} VERBATIM)
    list(APPEND _gzout ${gen}/${f}.gz)
  endforeach()
  add_custom_target(vl_desktop_data ALL DEPENDS ${_copies} ${_gzout})

  # Files that name the program by its absolute path, known only at install time;
  # made in a folder of their own for each destination, so that two installs at
  # once (a package and a test prefix) do not take each other's.
  install(CODE "
    set(VL_FULL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(VL_APP_ID \"${VL_APP_ID}\")
    string(MD5 _key \"\$ENV{DESTDIR}|\${CMAKE_INSTALL_PREFIX}\")
    set(_gen \"${gen}/install-\${_key}\")
    configure_file(\"${src}/playmoor.desktop.in\" \"\${_gen}/applications/${VL_APP_ID}.desktop\" @ONLY)
    configure_file(\"${src}/playmoor-autostart.desktop.in\" \"\${_gen}/autostart/${VL_APP_ID}.desktop\" @ONLY)
    configure_file(\"${src}/Vlplay.Document.service.in\" \"\${_gen}/services/Vlplay.Document.service\" @ONLY)
    # file(INSTALL) puts DESTDIR in front by itself.
    set(_to \"\${CMAKE_INSTALL_PREFIX}\")
    file(INSTALL DESTINATION \"\${_to}/${CMAKE_INSTALL_DATADIR}/applications\" TYPE FILE
         FILES \"\${_gen}/applications/${VL_APP_ID}.desktop\")
    # The program's own autostart entry is not switched on for everyone: a user who
    # wants Playmoor at login copies it to ~/.config/autostart.
    file(INSTALL DESTINATION \"\${_to}/${VL_INSTALL_DATADIR}/autostart\" TYPE FILE
         FILES \"\${_gen}/autostart/${VL_APP_ID}.desktop\")
    file(INSTALL DESTINATION \"\${_to}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\" TYPE FILE
         FILES \"\${_gen}/services/Vlplay.Document.service\")
  ")
  install(FILES ${gen}/${VL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${src}/icons/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VL_APP_ID}.png)
  endforeach()
  install(FILES ${src}/icons/scalable.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${VL_APP_ID}.svg)
  install(FILES ${src}/screenshots/start-screen.png DESTINATION ${VL_INSTALL_DATADIR}/screenshots)

  foreach(page vlplay vlsetup vlremote vldos)
    install(FILES ${gen}/man/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${src}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/playmoor)
  install(FILES ${gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/playmoor RENAME changelog.Debian.gz)
endfunction()
