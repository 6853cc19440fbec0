# The settings dialog's GTK view. It shows the banner and the icon that the
# artwork generator draws into the build tree's art/ folder (or the installed
# copy), looked for beside the program first.
target_sources(gw_platform_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gtk_setup_view.cpp)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/gtk_setup_view.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  GW_SETUP_ART_DIR="${CMAKE_BINARY_DIR}/art"
  GW_SETUP_INSTALLED_ART_DIR="${CMAKE_INSTALL_FULL_DATADIR}/gravewaltz/art")
