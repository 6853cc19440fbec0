# Behaviour tests of the portable core, on the test platform.
gw_add_test(core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/core/startup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/settings_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/saver_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/scene_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/music_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/smf_info_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/player_thread_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/whole_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/event_clock_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/monitor_layout_test.cpp
  LIBS gw_platform_test gw_startup)
