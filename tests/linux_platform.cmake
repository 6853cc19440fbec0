# Tests of the Linux back end's own parts, and the real program under a
# virtual display.
if(TARGET gw_platform_linux)
  gw_add_test(linux_platform_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/linux/keyfile_store_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/linux/linux_platform_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/linux/jpeg_picture_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/linux/font_lookup_test.cpp
    LIBS gw_platform_linux gw_preview)
  gw_add_test(x11_window_gone_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux/x11_window_gone_test.cpp
    LIBS gw_x11_window_gone OWN_DISPLAY)

  # A plain X11 window of another program, for the tests of the hack in
  # such windows.
  add_executable(gw_x11_host ${CMAKE_CURRENT_LIST_DIR}/e2e/tools/x11_host.cpp)
  target_compile_options(gw_x11_host PRIVATE ${GW_WARNINGS})
  pkg_check_modules(GW_TEST_X11 REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(gw_x11_host PRIVATE PkgConfig::GW_TEST_X11)

  add_test(NAME guest_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/guest_e2e.sh $<TARGET_FILE:gravewaltz> $<TARGET_FILE:gw_x11_host>
            ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(guest_e2e PROPERTIES LABELS e2e TIMEOUT 300)

  # Starts SDL's video on a display of its own, where no bus was started.
  gw_add_test(video_start_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux/video_start_test.cpp
    LIBS gw_platform_linux OWN_DISPLAY)

  add_test(NAME startup_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/startup_e2e.sh $<TARGET_FILE:gravewaltz>)
  set_tests_properties(startup_e2e PROPERTIES LABELS e2e TIMEOUT 300)

  add_test(NAME preview_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/preview_e2e.sh $<TARGET_FILE:gravewaltz> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(preview_e2e PROPERTIES LABELS e2e TIMEOUT 120)

  add_test(NAME scene_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/scene_e2e.sh $<TARGET_FILE:gravewaltz> ${GW_DRIVE_C} ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(scene_e2e PROPERTIES LABELS e2e TIMEOUT 180)

  add_test(NAME message_box_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/message_box_e2e.sh $<TARGET_FILE:gravewaltz> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(message_box_e2e PROPERTIES LABELS e2e TIMEOUT 120)
  # Settings folders the program cannot write to: a FIFO, a link to one, a full disk.
  add_test(NAME settings_store_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/settings_store_e2e.sh $<TARGET_FILE:gravewaltz>)
  set_tests_properties(settings_store_e2e PROPERTIES LABELS e2e TIMEOUT 240)
  # Two and three monitors: an X server with the dummy video driver, which
  # needs root; skipped where it cannot start.
  add_test(NAME monitors_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/monitors_e2e.sh $<TARGET_FILE:gravewaltz> ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(monitors_e2e PROPERTIES LABELS e2e TIMEOUT 240 SKIP_RETURN_CODE 77)

  add_test(NAME music_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/music_e2e.sh $<TARGET_FILE:gravewaltz> ${GW_DRIVE_C})
  set_tests_properties(music_e2e PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)

  add_test(NAME options_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/options_e2e.sh $<TARGET_FILE:gravewaltz>)
  set_tests_properties(options_e2e PROPERTIES LABELS e2e TIMEOUT 180)

  add_test(NAME music_role_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/music_role_e2e.sh $<TARGET_FILE:gravewaltz>)
  set_tests_properties(music_role_e2e PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)

  # Wayland without X: sway's headless back end, run as a user of its own
  # (sway refuses root); skipped where sway, grim or wtype are missing. The
  # mouse comes from a virtual pointer of wlroots' protocol (gw_wl_pointer).
  pkg_check_modules(GW_WAYLAND_SCANNER REQUIRED wayland-scanner)
  pkg_check_modules(GW_TEST_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
  pkg_get_variable(gw_wayland_scanner wayland-scanner wayland_scanner)
  set(gw_vp_xml ${CMAKE_CURRENT_LIST_DIR}/linux/wlr-virtual-pointer-unstable-v1.xml)
  set(gw_vp_out ${CMAKE_CURRENT_BINARY_DIR}/wayland)
  file(MAKE_DIRECTORY ${gw_vp_out})
  add_custom_command(
    OUTPUT ${gw_vp_out}/wlr-virtual-pointer-unstable-v1-client-protocol.h ${gw_vp_out}/wlr-virtual-pointer-unstable-v1.c
    COMMAND ${gw_wayland_scanner} client-header ${gw_vp_xml} ${gw_vp_out}/wlr-virtual-pointer-unstable-v1-client-protocol.h
    COMMAND ${gw_wayland_scanner} private-code ${gw_vp_xml} ${gw_vp_out}/wlr-virtual-pointer-unstable-v1.c
    DEPENDS ${gw_vp_xml} VERBATIM)
  add_executable(gw_wl_pointer ${CMAKE_CURRENT_LIST_DIR}/linux/wl_pointer_tool.cpp
    ${gw_vp_out}/wlr-virtual-pointer-unstable-v1.c ${gw_vp_out}/wlr-virtual-pointer-unstable-v1-client-protocol.h)
  target_include_directories(gw_wl_pointer PRIVATE ${gw_vp_out})
  target_compile_options(gw_wl_pointer PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${GW_WARNINGS}>)
  target_link_libraries(gw_wl_pointer PRIVATE PkgConfig::GW_TEST_WAYLAND)
  add_test(NAME wayland_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/wayland_e2e.sh $<TARGET_FILE:gravewaltz> ${CMAKE_BINARY_DIR}/artifacts
      $<TARGET_FILE:gw_wl_pointer>)
  set_tests_properties(wayland_e2e PROPERTIES LABELS e2e TIMEOUT 180 SKIP_RETURN_CODE 77)

  # The Debian package and, from the tree unpacked from it, the hack under
  # xscreensaver.
  add_test(NAME package_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/package_e2e.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  set_tests_properties(package_e2e PROPERTIES LABELS "e2e;package" TIMEOUT 300 SKIP_RETURN_CODE 77
    FIXTURES_SETUP gw_package)
  add_test(NAME xscreensaver_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/xscreensaver_e2e.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(xscreensaver_e2e PROPERTIES LABELS "e2e;package" TIMEOUT 180 SKIP_RETURN_CODE 77
    FIXTURES_REQUIRED gw_package)
  add_test(NAME mate_screensaver_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/e2e/mate_screensaver_e2e.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(mate_screensaver_e2e PROPERTIES LABELS "e2e;package" TIMEOUT 180 SKIP_RETURN_CODE 77
    FIXTURES_REQUIRED gw_package)
endif()
