vl_add_module_resources(vlplay_core vlplay ${CMAKE_SOURCE_DIR}/res/files)
