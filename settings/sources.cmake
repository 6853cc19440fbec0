# Sources of the core's settings/ folder.
include(${CMAKE_CURRENT_LIST_DIR}/setup.cmake)
