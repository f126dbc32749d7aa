# Makes the package of the build tree with cpack and checks that
# - lintian finds no error in it;
# - it holds the programs, the private libraries and the module in their private
#   folder, the help pages, the desktop entry, the icons, the metainfo, the D-Bus
#   activation files, both autostart entries, the manual pages, the copyright and the
#   changelog;
# - its control data names the run-time dependencies and recommends DOSBox and Wine;
# - the desktop entries and the metainfo pass their validators;
# - the unpacked vlplay, started with empty XDG folders and no vlsetup run, lays out
#   drive C: and the catalogue itself and stays up with its window; where drive C:
#   cannot be made, it says so on stderr at once and shows its message box (nobody
#   answers it here: the time runs out) instead of the window.
# Variables: BUILD_DIR, WORK, CPACK, LINTIAN, DESKTOP_FILE_VALIDATE, APPSTREAMCLI,
# DBUS_RUN_SESSION, APP_ID, LSAN_SUPP.
cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()
function(need tool)
  if(NOT ${tool})
    fail("${tool} is not installed (the test command's set-up installs it)")
  endif()
endfunction()
need(LINTIAN)
need(DESKTOP_FILE_VALIDATE)
need(APPSTREAMCLI)
need(DBUS_RUN_SESSION)

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# The package, written into the scratch folder.
execute_process(COMMAND "${CPACK}" -G DEB -B "${WORK}" WORKING_DIRECTORY "${BUILD_DIR}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs "${WORK}/playmoor_*.deb")
list(LENGTH debs n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1)
  fail("cpack failed (${rc}):\n${out}${err}")
endif()
list(GET debs 0 deb)

execute_process(COMMAND "${LINTIAN}" --fail-on error --tag-display-limit 0 "${deb}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian:\n${out}${err}")
if(NOT rc EQUAL 0)
  fail("lintian reports errors (${rc}):\n${out}${err}")
endif()

execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("dpkg-deb -c failed")
endif()
foreach(pattern
    " ./usr/bin/vlplay\n" " ./usr/bin/vlsetup\n" " ./usr/bin/vlremote\n"
    " ./usr/lib/[^ ]*playmoor/libvlplatform.so\n" " ./usr/lib/[^ ]*playmoor/libtessel41.so\n"
    " ./usr/lib/[^ ]*playmoor/libvelimage.so\n"
    " ./usr/share/playmoor/help/index.html\n" " ./usr/share/playmoor/help/5.html\n"
    " ./usr/share/applications/${APP_ID}.desktop\n"
    " ./usr/share/icons/hicolor/16x16/apps/${APP_ID}.png\n"
    " ./usr/share/icons/hicolor/256x256/apps/${APP_ID}.png\n"
    " ./usr/share/icons/hicolor/scalable/apps/${APP_ID}.svg\n"
    " ./usr/share/metainfo/${APP_ID}.metainfo.xml\n"
    " ./usr/share/dbus-1/services/Vlplay.Document.service\n"
    " ./usr/share/dbus-1/services/vlremote.keys.service\n"
    " ./etc/xdg/autostart/playmoor-vlremote.desktop\n"
    " ./usr/share/playmoor/autostart/${APP_ID}.desktop\n"
    " ./usr/share/playmoor/screenshots/start-screen.png\n"
    " ./usr/share/man/man1/vlplay.1.gz\n" " ./usr/share/man/man1/vlsetup.1.gz\n"
    " ./usr/share/man/man1/vlremote.1.gz\n"
    " ./usr/share/doc/playmoor/copyright\n" " ./usr/share/doc/playmoor/changelog.Debian.gz\n")
  if(NOT listing MATCHES "${pattern}")
    string(STRIP "${pattern}" shown)
    fail("the package does not hold ${shown}:\n${listing}")
  endif()
endforeach()
string(REGEX MATCHALL "\\./usr/lib/[^ \n]*\\.so[^ \n]*" libraries "${listing}")
foreach(lib IN LISTS libraries)
  if(NOT lib MATCHES "/playmoor/")
    fail("a private library sits in a public library folder: ${lib}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -f "${deb}" Depends Recommends OUTPUT_VARIABLE control)
foreach(want "qt6-qpa-plugins" "fonts-liberation" "libqt6widgets6" "libsqlite3-0" "Recommends: .*dosbox"
             "Recommends: .*wine")
  if(NOT control MATCHES "${want}")
    fail("the package's control data lacks ${want}:\n${control}")
  endif()
endforeach()

set(root "${WORK}/root")
execute_process(COMMAND dpkg-deb -x "${deb}" "${root}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("dpkg-deb -x failed")
endif()
foreach(entry "usr/share/applications/${APP_ID}.desktop" "usr/share/playmoor/autostart/${APP_ID}.desktop"
              "etc/xdg/autostart/playmoor-vlremote.desktop")
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${root}/${entry}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    fail("desktop-file-validate ${entry} (${rc}):\n${out}${err}")
  endif()
endforeach()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net --explain "${root}/usr/share/metainfo/${APP_ID}.metainfo.xml"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("appstreamcli validate (${rc}):\n${out}${err}")
endif()
file(READ "${root}/usr/share/applications/${APP_ID}.desktop" entry)
if(NOT entry MATCHES "\nExec=/usr/bin/vlplay\n" OR NOT entry MATCHES "\nIcon=${APP_ID}\n")
  fail("the desktop entry does not start /usr/bin/vlplay with the program's icon:\n${entry}")
endif()
file(READ "${root}/usr/share/dbus-1/services/Vlplay.Document.service" service)
if(NOT service MATCHES "\nName=Vlplay.Document\nExec=/usr/bin/vlplay /Automation\n")
  fail("the document type's activation file:\n${service}")
endif()

# First start of the unpacked program: nothing laid out, no vlsetup run.
foreach(d config data cache state runtime)
  file(MAKE_DIRECTORY "${WORK}/home/${d}")
endforeach()
file(CHMOD "${WORK}/home/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(
  COMMAND "${DBUS_RUN_SESSION}" -- "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH
          "XDG_CONFIG_HOME=${WORK}/home/config" "XDG_DATA_HOME=${WORK}/home/data"
          "XDG_CACHE_HOME=${WORK}/home/cache" "XDG_STATE_HOME=${WORK}/home/state"
          "XDG_RUNTIME_DIR=${WORK}/home/runtime" QT_QPA_PLATFORM=offscreen GSETTINGS_BACKEND=memory
          "LSAN_OPTIONS=suppressions=${LSAN_SUPP}:print_suppressions=0"
          timeout 15 "${root}/usr/bin/vlplay"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 124)
  fail("the unpacked vlplay did not stay up on its first start (${rc}):\n${out}${err}")
endif()
foreach(f "playmoor/drive_c/Velmora/Data/vlplay.mdb" "playmoor/drive_c/AUTOEXEC.BAT")
  if(NOT EXISTS "${WORK}/home/data/${f}")
    fail("the first start did not lay out ${f}:\n${out}${err}")
  endif()
endforeach()
file(READ "${WORK}/home/config/playmoor/registry.json" registry)
string(FIND "${registry}" "${root}/usr/lib" at)
if(at EQUAL -1)
  fail("the first start did not register the unpacked picture control:\n${registry}")
endif()

# A first start that cannot lay out its data ends at once, saying why.
file(REMOVE_RECURSE "${WORK}/home")
foreach(d config data cache state runtime)
  file(MAKE_DIRECTORY "${WORK}/home/${d}")
endforeach()
file(CHMOD "${WORK}/home/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(WRITE "${WORK}/home/data/playmoor" "a file where the data folder goes")
execute_process(
  COMMAND "${DBUS_RUN_SESSION}" -- "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH
          "XDG_CONFIG_HOME=${WORK}/home/config" "XDG_DATA_HOME=${WORK}/home/data"
          "XDG_CACHE_HOME=${WORK}/home/cache" "XDG_STATE_HOME=${WORK}/home/state"
          "XDG_RUNTIME_DIR=${WORK}/home/runtime" QT_QPA_PLATFORM=offscreen GSETTINGS_BACKEND=memory
          "LSAN_OPTIONS=suppressions=${LSAN_SUPP}:print_suppressions=0"
          timeout 15 "${root}/usr/bin/vlplay"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "vlplay: could not make the folder C:\\Velmora" at)
if(NOT (rc EQUAL 1 OR rc EQUAL 124) OR at EQUAL -1)
  fail("a first start without a usable drive C: (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
