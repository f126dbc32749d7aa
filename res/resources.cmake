vl_add_module_resources(vlplay_core vlplay ${CMAKE_SOURCE_DIR}/res/files)
# The shipped catalogue's script, read by vlsetup through catalogue/defaultcatalogue.h.
qt_add_resources(vlplay_core vlplay_catalogue PREFIX /vlplay BASE ${CMAKE_SOURCE_DIR}/res
  FILES ${CMAKE_SOURCE_DIR}/res/catalogue.sql)
