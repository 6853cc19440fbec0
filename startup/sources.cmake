# Sources of the core's startup/ folder.
target_sources(gw_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/module1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_mode.cpp)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/options.cpp APPEND PROPERTY COMPILE_DEFINITIONS
  GW_VERSION="${PROJECT_VERSION}")

# gw_preview_library(<target> <jpeg file> [<dependencies>...]): a library
# that holds the JPEG file as the program's preview picture.
function(gw_preview_library target jpeg)
  set(inc "${CMAKE_CURRENT_BINARY_DIR}/${target}/preview_jpeg.inc")
  add_custom_command(OUTPUT "${inc}"
    COMMAND ${CMAKE_COMMAND} -DIN=${jpeg} -DOUT=${inc} -P ${CMAKE_SOURCE_DIR}/startup/embed_bytes.cmake
    DEPENDS "${jpeg}" ${CMAKE_SOURCE_DIR}/startup/embed_bytes.cmake ${ARGN}
    COMMENT "Embedding the preview picture")
  add_library(${target} STATIC ${CMAKE_SOURCE_DIR}/startup/preview_picture.cpp "${inc}")
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE GW_PREVIEW_INC="${inc}")
endfunction()
