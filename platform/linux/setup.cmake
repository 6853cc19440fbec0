# The settings dialog's GTK view. It shows the banner and the icon that the
# artwork generator draws into the art/ folder of the program's data
# (platform/linux/data_folder.h).
target_sources(gw_platform_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gtk_setup_view.cpp)
