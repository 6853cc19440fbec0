# Start-up as a user sees it: a program's exec until the screen first
# changes (bench/startup_screen.sh runs it for the saver and its peer).
find_package(PkgConfig REQUIRED)
pkg_check_modules(GW_BENCH_XCB IMPORTED_TARGET xcb xcb-shm)
if(GW_BENCH_XCB_FOUND)
  add_executable(first_change ${CMAKE_CURRENT_LIST_DIR}/first_change.cpp)
  target_compile_options(first_change PRIVATE ${GW_WARNINGS})
  target_link_libraries(first_change PRIVATE PkgConfig::GW_BENCH_XCB)
endif()
