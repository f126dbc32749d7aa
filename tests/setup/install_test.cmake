# Installs the build into a fresh prefix, lays out the data with the installed
# vlsetup in private XDG folders, and checks that
# - the programs, libraries, module and help folder sit where the layout puts them,
#   with relative run paths and nothing of the build tree in them;
# - the picture control is registered from the installed module;
# - a second vlsetup run finds everything in place;
# - the installed vlplay starts and finds the catalogue;
# - without its module vlsetup fails and says where it looked.
# Variables: BUILD_DIR, WORK, BINDIR, LIBDIR, MODULEDIR, HELPDIR, MODULE_NAME, READELF.
cmake_minimum_required(VERSION 3.25)

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "${text}")
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
foreach(d config data cache state runtime)
  file(MAKE_DIRECTORY "${WORK}/home/${d}")
endforeach()
file(CHMOD "${WORK}/home/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}${err}")
endif()

# The layout.
set(module "${prefix}/${MODULEDIR}/${MODULE_NAME}")
foreach(f "${BINDIR}/vlplay" "${BINDIR}/vlsetup" "${BINDIR}/vldos" "${LIBDIR}/libvlplatform.so" "${LIBDIR}/libtessel41.so"
          "${MODULEDIR}/${MODULE_NAME}")
  if(NOT EXISTS "${prefix}/${f}")
    fail("not installed: ${f}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${prefix}/${HELPDIR}")
  fail("the help folder ${HELPDIR} is not installed")
endif()
if(EXISTS "${prefix}/${HELPDIR}/README.md")
  fail("the help folder's README is installed with the pages")
endif()

# Run paths: relative to the file, never into the build tree.
file(RELATIVE_PATH bin_to_lib "${prefix}/${BINDIR}" "${prefix}/${LIBDIR}")
file(RELATIVE_PATH module_to_lib "${prefix}/${MODULEDIR}" "${prefix}/${LIBDIR}")
string(REGEX REPLACE "/$" "" module_to_lib "${module_to_lib}")
string(REGEX REPLACE "/$" "" bin_to_lib "${bin_to_lib}")
set(module_rpath "$ORIGIN")
if(NOT module_to_lib STREQUAL "")
  set(module_rpath "$ORIGIN/${module_to_lib}")
endif()
foreach(pair "${BINDIR}/vlplay=$ORIGIN/${bin_to_lib}" "${BINDIR}/vlsetup=$ORIGIN/${bin_to_lib}"
             "${BINDIR}/vldos=$ORIGIN/${bin_to_lib}"
             "${LIBDIR}/libtessel41.so=$ORIGIN" "${LIBDIR}/libvlplatform.so=$ORIGIN"
             "${MODULEDIR}/${MODULE_NAME}=${module_rpath}")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 expected)
  execute_process(COMMAND "${READELF}" -d "${prefix}/${file}" OUTPUT_VARIABLE dyn RESULT_VARIABLE rc)
  string(REGEX MATCH "(RUNPATH|RPATH)\\)[^[]*\\[([^]]*)\\]" found "${dyn}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_2 STREQUAL expected)
    fail("${file}: run path \"${CMAKE_MATCH_2}\", expected \"${expected}\"")
  endif()
endforeach()

# The installed programs run with the private folders and no library path of the caller.
set(run "${CMAKE_COMMAND}" -E env --unset=LD_LIBRARY_PATH
    "XDG_CONFIG_HOME=${WORK}/home/config" "XDG_DATA_HOME=${WORK}/home/data"
    "XDG_CACHE_HOME=${WORK}/home/cache" "XDG_STATE_HOME=${WORK}/home/state"
    "XDG_RUNTIME_DIR=${WORK}/home/runtime" QT_QPA_PLATFORM=offscreen)

execute_process(COMMAND ${run} "${prefix}/${BINDIR}/vlsetup"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REAL_PATH "${module}" module)
if(NOT rc EQUAL 0)
  fail("the installed vlsetup failed (${rc}):\n${out}${err}")
endif()
string(FIND "${out}" "picture control registered from ${module}\n" at)
if(at EQUAL -1)
  fail("vlsetup did not register the installed module ${module}:\n${out}${err}")
endif()

file(READ "${WORK}/home/config/playmoor/registry.json" registry)
string(JSON server GET "${registry}" root keys Software keys Classes keys CLSID keys
       "{116D62C4-49E5-4069-BFDD-E8E634727F90}" keys InprocServer32 values "" string)
if(NOT server STREQUAL module)
  fail("the picture control is registered from \"${server}\", not the installed ${module}")
endif()
file(REAL_PATH "${BUILD_DIR}" build_real)
foreach(dir lib bin)
  string(FIND "${registry}" "${build_real}/${dir}/" at)
  if(NOT at EQUAL -1)
    fail("the registry names a file of the build tree's ${dir} folder")
  endif()
endforeach()

execute_process(COMMAND ${run} "${prefix}/${BINDIR}/vlsetup"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "vlsetup: everything in place\n")
  fail("a second vlsetup run did not find everything in place (${rc}):\n${out}${err}")
endif()

# vlplay either opens its window (still running when the time is up) or, while it
# has none, reports the catalogue and ends with 3; 0 is a clean start and exit.
execute_process(COMMAND ${run} "${prefix}/${BINDIR}/vlplay" TIMEOUT 20
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc MATCHES "timeout")
  message(STATUS "vlplay still running after 20 s: started")
elseif(rc EQUAL 3)
  string(FIND "${out}" "vlplay: catalogue C:\\Velmora\\Data\\vlplay.mdb" at)
  if(at EQUAL -1)
    fail("vlplay did not report the catalogue:\n${out}${err}")
  endif()
elseif(NOT rc EQUAL 0)
  fail("the installed vlplay failed (${rc}):\n${out}${err}")
endif()

# Without its module vlsetup says where it looked and fails.
file(REMOVE "${module}")
execute_process(COMMAND ${run} "${prefix}/${BINDIR}/vlsetup"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(FIND "${err}" "the picture control module was not found (looked for ${module} and" at)
if(NOT rc EQUAL 1 OR at EQUAL -1)
  fail("vlsetup without its module (${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
