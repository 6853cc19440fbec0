# Tests of the Windows back end, cross-built and run under Wine.
if(TARGET gw_platform_windows)
  gw_add_test(windows_backend_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/windows_backend_test.cpp
    LIBS gw_platform_windows gw_platform_test gw_settings
    LABELS wine)
  target_compile_definitions(windows_backend_test PRIVATE GW_SCR_PATH="$<TARGET_FILE:gw_scr>")
  add_dependencies(windows_backend_test gw_scr)

  # The header of the shipped program: its Windows versions, and no debug
  # sections in a release build.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
    set(gw_release_build 1)
  else()
    set(gw_release_build 0)
  endif()
  add_test(NAME scr_header
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows/pe_check.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:gw_scr> ${gw_release_build})
  set_tests_properties(scr_header PROPERTIES LABELS "wine")

  # The real Gravewaltz.scr under Wine and a virtual display: the scene, the
  # first-run values, the settings dialog, the preview and the instance rule.
  # Each end-to-end test has a Wine prefix and a display of its own, so they
  # run beside each other and beside the unit tests.
  add_executable(gw_wine_probe ${CMAKE_CURRENT_LIST_DIR}/windows/wine_probe.cpp)
  target_compile_options(gw_wine_probe PRIVATE ${GW_WARNINGS} -municode)
  target_link_options(gw_wine_probe PRIVATE -municode -static)
  # It includes the Win32 headers as the back end does, and nothing else of it.
  gw_layer(gw_wine_probe platform/windows/win32.h)
  target_link_libraries(gw_wine_probe PRIVATE user32 gdi32 advapi32 version)
  set(gw_wine_pack "${GW_NATIVE_BUILD_DIR}/drive_c")
  add_test(NAME wine_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows/wine_e2e.sh
            $<TARGET_FILE:gw_scr> $<TARGET_FILE:gw_wine_probe> "${gw_wine_pack}"
            "${CMAKE_BINARY_DIR}/wineprefix-e2e" "${CMAKE_BINARY_DIR}/artifacts")
  set_tests_properties(wine_e2e PROPERTIES LABELS "wine;e2e" TIMEOUT 300 SKIP_RETURN_CODE 77)

  # Two monitors of different sizes (Xorg's dummy driver, which needs root;
  # skipped where it cannot start).
  add_test(NAME wine_monitors_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows/wine_monitors_e2e.sh
            $<TARGET_FILE:gw_scr> $<TARGET_FILE:gw_wine_probe> "${gw_wine_pack}"
            "${CMAKE_BINARY_DIR}/wineprefix-monitors" "${CMAKE_BINARY_DIR}/artifacts")
  set_tests_properties(wine_monitors_e2e PROPERTIES LABELS "wine;e2e" TIMEOUT 240 SKIP_RETURN_CODE 77)
endif()

# The setup program under Wine, in a fresh prefix of its own: silent install,
# the installed saver, a second install over it, silent uninstalls.
if(TARGET gw_platform_windows)
  add_test(NAME installer_e2e
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/windows/installer_e2e.sh
            "${GW_INSTALLER}" $<TARGET_FILE:gw_scr> $<TARGET_FILE:gw_wine_probe>
            "${GW_NATIVE_BUILD_DIR}/drive_c/Corvantis/Gravewaltz" "${PROJECT_VERSION}" "${GW_PUBLISHER}"
            "${CMAKE_BINARY_DIR}/artifacts")
  set_tests_properties(installer_e2e PROPERTIES LABELS "wine;e2e" TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
