# The message box, drawn by the program itself, its text laid out by Pango
# and drawn with cairo into an image, shown on any X visual, or on Wayland
# in a window of SDL's.
pkg_check_modules(GW_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo cairo)
target_sources(gw_platform_linux PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/message_box_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_message_box.cpp)
target_link_libraries(gw_platform_linux PRIVATE PkgConfig::GW_PANGOCAIRO)
