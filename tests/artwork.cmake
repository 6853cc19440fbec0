# The generated picture pack, banner and icon.
if(TARGET gw_artgen)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(GW_ART_SDL2 REQUIRED IMPORTED_TARGET sdl2)
  gw_add_test(artwork_test SOURCES artwork_test.cpp LIBS PkgConfig::GW_ART_SDL2 LABELS artwork)
  target_compile_definitions(artwork_test PRIVATE
    GW_ARTGEN="$<TARGET_FILE:gw_artgen>" GW_ART_DIR="${CMAKE_BINARY_DIR}/art")
  add_dependencies(artwork_test gw_assets)
endif()
