# Sources of the core's settings/ folder.
target_sources(gw_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/settings_store.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/setup.cmake)
