# The message box, drawn by the program itself, its text laid out by Pango
# and drawn with cairo into an image, shown on any X visual, or on Wayland
# in a window of SDL's. It lies in a module of its own,
# gravewaltz-message-box.so, loaded by the first box shown.
pkg_check_modules(GW_PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo cairo)
gw_module(gw_message_box_module gravewaltz-message-box
  ${CMAKE_CURRENT_LIST_DIR}/message_box_module.cpp
  ${CMAKE_CURRENT_LIST_DIR}/message_box_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_message_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_message_box.cpp)
target_link_libraries(gw_message_box_module PRIVATE PkgConfig::GW_PANGOCAIRO PkgConfig::GW_SDL PkgConfig::GW_X11)
