# The settings dialog's logic (its view lives in the back ends).
target_sources(gw_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/setup_dialog.cpp)
