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
