# The MIDI player's costs: soundfont load, CPU share while a tune plays,
# Play-to-first-sound latency, memory with samples loaded on demand.
if(benchmark_FOUND AND TARGET gw_platform_linux)
  add_executable(midi_bench ${CMAKE_CURRENT_SOURCE_DIR}/midi_bench.cpp)
  target_compile_options(midi_bench PRIVATE ${GW_WARNINGS})
  target_compile_definitions(midi_bench PRIVATE GW_ASSET_DIR="${GW_ASSET_DIR}")
  target_link_libraries(midi_bench PRIVATE gw_platform_linux gw_fluid_engine gw_test_support benchmark::benchmark)
endif()
