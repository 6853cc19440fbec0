# The cost of composing and presenting frames of the scene with the
# sprite surface's SDL compositing (headless, so no display is needed).
if(TARGET benchmark::benchmark AND TARGET gw_platform_linux)
  add_executable(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
  target_compile_options(frame_bench PRIVATE ${GW_WARNINGS})
  target_compile_definitions(frame_bench PRIVATE GW_DRIVE_C="${GW_DRIVE_C}")
  target_link_libraries(frame_bench PRIVATE gw_headless_platform gw_startup gw_test_support benchmark::benchmark)
  # pixman: the X server's own scaler, for ServerScaling.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GW_PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  target_link_libraries(frame_bench PRIVATE PkgConfig::GW_PIXMAN)
  add_dependencies(frame_bench gw_assets)
endif()
