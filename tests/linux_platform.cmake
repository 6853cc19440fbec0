# Tests of the Linux back end's own parts, and the real program under a
# virtual display.
if(TARGET gw_platform_linux)
  gw_add_test(linux_platform_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/linux/keyfile_store_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/linux/linux_platform_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/linux/jpeg_picture_test.cpp
    LIBS gw_platform_linux gw_preview)
  # Starts SDL's video on a display of its own, where no bus was started.
  gw_add_test(video_start_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux/video_start_test.cpp
    LIBS gw_platform_linux OWN_DISPLAY)

  add_test(NAME startup_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/startup_e2e.sh $<TARGET_FILE:gravewaltz>)
  set_tests_properties(startup_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 300)

  add_test(NAME preview_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/preview_e2e.sh $<TARGET_FILE:gravewaltz> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(preview_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)

  add_test(NAME scene_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/scene_e2e.sh $<TARGET_FILE:gravewaltz> ${GW_DRIVE_C} ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(scene_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 180)

  add_test(NAME message_box_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/message_box_e2e.sh $<TARGET_FILE:gravewaltz> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(message_box_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120)
  # Two and three monitors: an X server with the dummy video driver, which
  # needs root; skipped where it cannot start.
  add_test(NAME monitors_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/monitors_e2e.sh $<TARGET_FILE:gravewaltz> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(monitors_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 240 SKIP_RETURN_CODE 77)

  add_test(NAME music_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/music_e2e.sh $<TARGET_FILE:gravewaltz> ${GW_DRIVE_C})
  set_tests_properties(music_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120 SKIP_RETURN_CODE 77)

  add_test(NAME options_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/options_e2e.sh $<TARGET_FILE:gravewaltz>)
  set_tests_properties(options_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 180)

  add_test(NAME music_role_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/music_role_e2e.sh $<TARGET_FILE:gravewaltz>)
  set_tests_properties(music_role_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 120 SKIP_RETURN_CODE 77)

  # The Debian package and, from the tree unpacked from it, the hack under
  # xscreensaver.
  add_test(NAME package_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/package_e2e.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 300 SKIP_RETURN_CODE 77
    FIXTURES_SETUP gw_package)
  add_test(NAME xscreensaver_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/xscreensaver_e2e.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(xscreensaver_e2e PROPERTIES LABELS e2e RUN_SERIAL TRUE TIMEOUT 180 SKIP_RETURN_CODE 77
    FIXTURES_REQUIRED gw_package)
endif()
