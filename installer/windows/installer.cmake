# Gravewaltz-Setup-<version>.exe, the Windows setup program, made with NSIS
# (makensis) from gravewaltz.nsi: Gravewaltz.scr and the pictures and tunes
# of the native build's pack (GW_NATIVE_BUILD_DIR). Included by the Windows
# back end's CMakeLists.txt.
set(GW_INSTALLER "${CMAKE_BINARY_DIR}/Gravewaltz-Setup-${PROJECT_VERSION}.exe" CACHE INTERNAL "")
find_program(GW_MAKENSIS makensis)
set(gw_installer_pack "${GW_NATIVE_BUILD_DIR}/drive_c/Corvantis/Gravewaltz")
set(gw_installer_icon "${GW_NATIVE_BUILD_DIR}/art/icon.ico")
set(gw_installer_wizard "${GW_NATIVE_BUILD_DIR}/art/wizard.bmp")
if(NOT GW_MAKENSIS)
  message(WARNING "makensis (Debian package nsis) not found: no setup program is built")
  return()
endif()
if(NOT GW_NATIVE_BUILD_DIR OR NOT IS_DIRECTORY "${gw_installer_pack}" OR NOT EXISTS "${gw_installer_icon}")
  message(WARNING "No asset pack or icon in GW_NATIVE_BUILD_DIR='${GW_NATIVE_BUILD_DIR}': no setup program is built")
  return()
endif()

set(GW_INSTALLER_TARGET "amd64-unicode" CACHE STRING "NSIS target of the setup program (amd64-unicode or x86-unicode)")
set(gw_installer_dir "${CMAKE_BINARY_DIR}/installer")

# The pack's files, listed once for the setup program (unpack, put in place)
# and the uninstaller (remove); the same patterns as the pack's install rule.
file(GLOB gw_installer_pictures CONFIGURE_DEPENDS "${gw_installer_pack}/*.bmp")
file(GLOB gw_installer_tunes CONFIGURE_DEPENDS "${gw_installer_pack}/*.mid")
list(LENGTH gw_installer_pictures gw_picture_count)
list(LENGTH gw_installer_tunes gw_tune_count)
set(gw_files_nsh "; The pictures and tunes of the pack, listed by the build.\n")
string(APPEND gw_files_nsh "!define GW_PICTURE_COUNT ${gw_picture_count}\n!define GW_TUNE_COUNT ${gw_tune_count}\n")
string(APPEND gw_files_nsh "!macro GW_PACK_FILES action\n")
foreach(file IN LISTS gw_installer_pictures gw_installer_tunes)
  get_filename_component(name "${file}" NAME)
  string(APPEND gw_files_nsh "  !insertmacro \${action} \"${name}\"\n")
endforeach()
string(APPEND gw_files_nsh "!macroend\n")
file(GENERATE OUTPUT "${gw_installer_dir}/gravewaltz_files.nsh" CONTENT "${gw_files_nsh}")

set(gw_nsis_defines
  -DGW_TARGET=${GW_INSTALLER_TARGET}
  -DGW_VERSION=${PROJECT_VERSION}
  "-DGW_PUBLISHER=${GW_PUBLISHER}"
  -DGW_VERSION_QUAD=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0
  -DGW_OUTFILE=${GW_INSTALLER}
  -DGW_SCR=$<TARGET_FILE:gw_scr>
  -DGW_PACK=${gw_installer_pack}
  -DGW_FILES=${gw_installer_dir}/gravewaltz_files.nsh
  -DGW_ICON=${gw_installer_icon}
  -DGW_LICENSE=${CMAKE_SOURCE_DIR}/LICENSE)
set(gw_installer_depends gw_scr
  "${CMAKE_CURRENT_LIST_DIR}/gravewaltz.nsi" "${CMAKE_SOURCE_DIR}/LICENSE"
  "${gw_installer_dir}/gravewaltz_files.nsh" "${gw_installer_icon}"
  ${gw_installer_pictures} ${gw_installer_tunes})

# The picture beside the welcome and finish pages, drawn by the artwork
# generator at the wizard's 164 x 314.
if(EXISTS "${gw_installer_wizard}")
  list(APPEND gw_nsis_defines -DGW_WIZARD_BMP=${gw_installer_wizard})
  list(APPEND gw_installer_depends "${gw_installer_wizard}")
endif()

add_custom_command(OUTPUT "${GW_INSTALLER}"
  COMMAND "${GW_MAKENSIS}" -V2 -WX ${gw_nsis_defines} "${CMAKE_CURRENT_LIST_DIR}/gravewaltz.nsi"
  DEPENDS ${gw_installer_depends}
  COMMENT "Building the setup program Gravewaltz-Setup-${PROJECT_VERSION}.exe" VERBATIM)
add_custom_target(gw_installer ALL DEPENDS "${GW_INSTALLER}")
