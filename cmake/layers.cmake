# Every folder of the tree is a library, and a file may include only the
# headers of its own library and of the libraries that it links. Headers are
# included by their path from the top of the tree ("scene/form1.h"), so the
# top of the tree is never an include folder: each library publishes a folder
# of its own in the build tree that holds one link, named by the source
# folder's path, to that source folder. "scene/form1.h" is found only by the
# libraries that link gw_scene; a file that includes a header of a library it
# does not link fails to compile. (The build runs on Linux hosts, the Windows
# cross build included, where the build tree holds symbolic links.)

# gw_layer(<target> <folder>): <target> publishes the headers of the source
# folder <folder> (a path from the top of the tree, such as platform/linux).
function(gw_layer target folder)
  set(root "${CMAKE_BINARY_DIR}/layers/${target}")
  set(link "${root}/${folder}")
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# gw_library(<target> <folder> <sources...>): a static library of the
# project's own code that publishes the headers of <folder>.
function(gw_library target folder)
  add_library(${target} STATIC ${ARGN})
  target_compile_options(${target} PRIVATE ${GW_WARNINGS})
  gw_layer(${target} ${folder})
endfunction()
