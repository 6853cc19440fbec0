# The message box, drawn by the program itself on any X visual.
target_sources(gw_platform_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/x11_message_box.cpp)
