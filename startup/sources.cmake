# Sources of the core's startup/ folder.
target_sources(gw_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/module1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_picture.cpp)
