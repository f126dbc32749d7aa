vl_add_module_resources(vlplay_core vlplay ${CMAKE_SOURCE_DIR}/res/files)
# The shipped catalogue's script, read by vlsetup through catalogue/defaultcatalogue.h.
qt_add_resources(vlplay_core vlplay_catalogue PREFIX /vlplay BASE ${CMAKE_SOURCE_DIR}/res
  FILES ${CMAKE_SOURCE_DIR}/res/catalogue.sql)
# The pictures the shipped catalogue names, written to C:\Velmora\Pictures by vlsetup.
file(GLOB _vl_pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/pictures/*.bmp)
if(_vl_pictures)
  qt_add_resources(vlplay_core vlplay_pictures PREFIX /vlplay/pictures
    BASE ${CMAKE_SOURCE_DIR}/res/pictures FILES ${_vl_pictures})
endif()
