# The platform itself: windows, message loop, store, clock, files.
target_sources(gw_platform_linux PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/linux_platform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_message_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/linux_message_boxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/instance_locks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_key_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_foreign_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_c_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyfile_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_picture.cpp)
