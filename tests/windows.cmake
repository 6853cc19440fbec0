# Tests of the Windows back end, cross-built and run under Wine.
if(TARGET gw_platform_windows)
  gw_add_test(windows_backend_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/windows_backend_test.cpp
    LIBS gw_platform_windows gw_platform_test
    LABELS wine)

  # The real Gravewaltz.scr under Wine and a virtual display: the scene, the
  # first-run values, the settings dialog, the preview and the instance rule.
  add_executable(gw_wine_probe ${CMAKE_CURRENT_LIST_DIR}/windows/wine_probe.cpp)
  target_compile_options(gw_wine_probe PRIVATE ${GW_WARNINGS} -municode)
  target_link_options(gw_wine_probe PRIVATE -municode -static)
  target_include_directories(gw_wine_probe PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(gw_wine_probe PRIVATE user32 gdi32)
  set(gw_wine_pack "${GW_NATIVE_BUILD_DIR}/drive_c")
  add_test(NAME wine_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows/wine_e2e.sh
            $<TARGET_FILE:gw_scr> $<TARGET_FILE:gw_wine_probe> "${gw_wine_pack}"
            "${CMAKE_BINARY_DIR}/wineprefix" "${CMAKE_BINARY_DIR}/artifacts")
  set_tests_properties(wine_e2e PROPERTIES LABELS "wine;e2e" TIMEOUT 300 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)

  # Two monitors of different sizes (Xorg's dummy driver, which needs root;
  # skipped where it cannot start).
  add_test(NAME wine_monitors_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows/wine_monitors_e2e.sh
            $<TARGET_FILE:gw_scr> $<TARGET_FILE:gw_wine_probe> "${gw_wine_pack}"
            "${CMAKE_BINARY_DIR}/wineprefix" "${CMAKE_BINARY_DIR}/artifacts")
  set_tests_properties(wine_monitors_e2e PROPERTIES LABELS "wine;e2e" TIMEOUT 240 RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
endif()
