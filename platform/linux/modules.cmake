# The program's modules (module_loader.h): each is loaded only when first
# needed, so that the saver maps their libraries only then. Where the
# installed program finds them: the package's own folder of private
# programs, relative to the folder of the program (as the data folder). Not
# a folder of shared libraries: no linker cache is to know it.
set(GW_MODULE_DEST "${CMAKE_INSTALL_LIBEXECDIR}/gravewaltz")
file(RELATIVE_PATH gw_modules_rel "/${CMAKE_INSTALL_BINDIR}" "/${GW_MODULE_DEST}")
target_sources(gw_platform_linux PRIVATE ${CMAKE_CURRENT_LIST_DIR}/module_loader.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/module_loader.cpp PROPERTIES
  COMPILE_DEFINITIONS "GW_MODULES_FROM_PROGRAM=\"${gw_modules_rel}\"")
target_link_libraries(gw_platform_linux PRIVATE ${CMAKE_DL_LIBS})

# gw_module(<target> <file name without .so> <sources...>): a module beside
# the program in the build tree, with every symbol but its entry point
# hidden, and every library it needs named (no undefined symbols).
function(gw_module target name)
  add_library(${target} MODULE ${ARGN})
  gw_layer(${target} platform/linux)
  target_compile_options(${target} PRIVATE ${GW_WARNINGS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name} PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
endfunction()
