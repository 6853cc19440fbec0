# Sources of the core's music/ folder.
target_sources(gw_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/music.cpp)
