# The settings dialog's GTK view, a module of its own (gravewaltz-setup.so)
# that the program loads only when it shows the dialog: the saver and the
# preview never map GTK and its many libraries. It shows the banner and the
# icon that the artwork generator draws into the art/ folder of the
# program's data (platform/linux/data_folder.h). It links the dialog's
# design from the position-independent settings library, with every symbol
# but its entry point hidden.
add_library(gw_setup_module MODULE
  ${CMAKE_CURRENT_LIST_DIR}/gtk_setup_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_setup_signals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_setup_style.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gtk_text_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_folder.cpp)
gw_layer(gw_setup_module platform/linux)
target_compile_options(gw_setup_module PRIVATE ${GW_WARNINGS})
# The display's error hook for windows another program destroys (the
# dialog's own, the one the saver draws into), a library of its own so that
# the dialog's module and the program share it and its test needs no GTK.
gw_library(gw_x11_window_gone platform/linux/x11_window_gone.h ${CMAKE_CURRENT_LIST_DIR}/x11_window_gone.cpp)
set_target_properties(gw_x11_window_gone PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(gw_x11_window_gone PUBLIC PkgConfig::GW_XLIB)
target_link_libraries(gw_setup_module PRIVATE gw_settings gw_x11_window_gone PkgConfig::GW_GTK PkgConfig::GW_XLIB)
target_link_libraries(gw_platform_linux PRIVATE gw_x11_window_gone)
set_target_properties(gw_setup_module PROPERTIES
  OUTPUT_NAME gravewaltz-setup PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_options(gw_setup_module PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)

# Found as every module of the program (module_loader.h).
target_sources(gw_platform_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/setup_module.cpp)

# The text boxes' text apart from GTK (edits, moves, chunks), a library of
# its own so that its test needs no display.
pkg_check_modules(GW_PANGO REQUIRED IMPORTED_TARGET pango glib-2.0)
gw_library(gw_text_box_text platform/linux/text_box_text.h ${CMAKE_CURRENT_LIST_DIR}/text_box_text.cpp)
set_target_properties(gw_text_box_text PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(gw_text_box_text PUBLIC PkgConfig::GW_PANGO)
target_link_libraries(gw_setup_module PRIVATE gw_text_box_text)
