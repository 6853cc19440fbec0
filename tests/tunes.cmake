# The seven tunes: the files the build wrote, the generator and its score parser.
if(TARGET gw_tunes)
  get_property(gw_tune_scores GLOBAL PROPERTY GW_TUNE_SCORES)
  list(JOIN gw_tune_scores "|" gw_tune_scores_joined)
  gw_add_test(tunes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tunes_test.cpp LIBS gw_tunegen_lib)
  add_dependencies(tunes_test gw_tunes)
  target_compile_definitions(tunes_test PRIVATE
    GW_TUNEGEN_EXE="$<TARGET_FILE:gw_tunegen>"
    GW_TUNE_SCORES="${gw_tune_scores_joined}")
endif()

# The tunes rendered with FluidSynth and measured with an EBU R128 meter
# (libebur128): one loudness, peaks under the ceiling.
if(TARGET gw_tunes AND TARGET gw_platform_linux)
  pkg_check_modules(GW_TUNE_METER REQUIRED IMPORTED_TARGET fluidsynth libebur128)
  gw_add_test(tune_loudness_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tune_loudness_test.cpp
    LIBS gw_platform_linux PkgConfig::GW_TUNE_METER LABELS music)
  add_dependencies(tune_loudness_test gw_tunes)
endif()
