# Sources of the core's components/ folder.
target_sources(gw_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sprite_book.cpp
  ${CMAKE_CURRENT_LIST_DIR}/composing_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/damage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_sanitizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bmp_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/monitor_layout.cpp
)
target_sources(gw_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/smf_info.cpp)
target_sources(gw_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/player_thread.cpp)
