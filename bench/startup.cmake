# Start-up: the saver's load steps with every picture, against the bare
# decoder reading the same files.
if(benchmark_FOUND AND TARGET gw_platform_linux)
  add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
  target_compile_options(startup_bench PRIVATE ${GW_WARNINGS})
  target_compile_definitions(startup_bench PRIVATE GW_DRIVE_C="${GW_DRIVE_C}")
  target_link_libraries(startup_bench PRIVATE gw_headless_platform gw_startup benchmark::benchmark)
  add_dependencies(startup_bench gw_assets)
endif()
