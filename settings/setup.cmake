# The settings dialog's logic and its design (its views live in the back ends).
target_sources(gw_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/setup_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_layout.cpp)
