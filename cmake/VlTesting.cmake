# The Wine prefix the tests share: made once per test run by the fixture
# "wineprefix" (tests/platform), so that each Wine test does not pay for its own.
# The tests get it as VL_TEST_WINEPREFIX, compiled in: the discovered tests take
# one environment value only.
set(VL_TEST_WINEPREFIX ${CMAKE_BINARY_DIR}/test-wineprefix)

# vl_add_test_suite(NAME <name> DIR <dir> LIBS <libs...> [GUI] [NO_WHOLE] [PROPERTIES <p v>...])
# Every .cpp in DIR becomes part of one GoogleTest executable; each test case runs
# as its own CTest test (and process), so tests never share registry or data files.
# PROPERTIES go to every test of the suite (a fixture it needs, say). NO_WHOLE leaves
# out the run of the whole suite as one process (for cases that each start their own
# processes and cost minutes).
function(vl_add_test_suite)
  cmake_parse_arguments(T "GUI;NO_WHOLE" "NAME;DIR" "LIBS;PROPERTIES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${T_DIR}/*.cpp ${T_DIR}/*.h)
  if(NOT _src)
    return()
  endif()
  add_executable(${T_NAME} ${_src})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE vl_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE vl_test_main)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${T_DIR})
  target_compile_definitions(${T_NAME} PRIVATE
    VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  vl_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${VL_TEST_ENV}" TIMEOUT 300 ${T_PROPERTIES})
  if(T_NO_WHOLE)
    return()
  endif()
  # The whole suite once more as one process: a case that leaves state behind
  # (registry store, working folder) fails here even when every case passes alone.
  add_test(NAME ${T_NAME}.whole COMMAND ${T_NAME})
  set_tests_properties(${T_NAME}.whole PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${VL_TEST_ENV}" TIMEOUT 600 ${T_PROPERTIES})
endfunction()

# vl_add_module_resources(<target> <module-name> <folder>)
# Builds every <folder>/<type>/<id>.<ext> (type = bitmap, icon, cursor, ...) into
# <target> as the Qt resource ":/<module-name>/<type>/<id>", uncompressed so that
# platform::Module::FindResource can hand out the bytes in place.
function(vl_add_module_resources target module folder)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*/*)
  if(NOT _files)
    return()
  endif()
  set(_abs)
  foreach(f IN LISTS _files)
    get_filename_component(_type ${f} DIRECTORY)
    get_filename_component(_id ${f} NAME_WE)
    set_source_files_properties(${folder}/${f} PROPERTIES QT_RESOURCE_ALIAS ${_type}/${_id})
    list(APPEND _abs ${folder}/${f})
  endforeach()
  qt_add_resources(${target} "${module}_resources" PREFIX "/${module}" BASE ${folder}
    FILES ${_abs} OPTIONS --no-compress)
endfunction()

# vl_add_subdirectories(): adds every folder below the current one that has a CMakeLists.txt.
function(vl_add_subdirectories)
  file(GLOB _dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d IN LISTS _dirs)
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
