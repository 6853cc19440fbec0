# What `cmake --install` puts under the prefix, and the Debian package that
# CPack makes of it (cpack -G DEB in the build tree). The program finds its
# data relative to its own executable (../share/gravewaltz from bin/), so
# the tree works under any prefix and wherever it is unpacked.
set(GW_DATA_DEST "${CMAKE_INSTALL_DATADIR}/gravewaltz")
set(GW_XSCREENSAVER_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/xscreensaver/config" CACHE STRING
  "Where xscreensaver-settings reads the hacks' settings pages, under the prefix")
set(GW_XSCREENSAVER_HACK_DIR "${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver" CACHE STRING
  "Where xscreensaver looks for its hacks, under the prefix")
set(gw_dist "${CMAKE_CURRENT_LIST_DIR}")
set(gw_dist_out "${CMAKE_BINARY_DIR}/dist")

# The manual page, with the version, compressed as Debian wants it.
set(GW_VERSION "${PROJECT_VERSION}")
configure_file("${gw_dist}/gravewaltz.6" "${gw_dist_out}/gravewaltz.6" @ONLY)
add_custom_command(OUTPUT "${gw_dist_out}/gravewaltz.6.gz"
  COMMAND gzip -9nkf "${gw_dist_out}/gravewaltz.6"
  DEPENDS "${gw_dist_out}/gravewaltz.6"
  COMMENT "Compressing the manual page" VERBATIM)
add_custom_target(gw_manual ALL DEPENDS "${gw_dist_out}/gravewaltz.6.gz")

# The hack in xscreensaver's folder is a link to the program, not a copy.
file(RELATIVE_PATH gw_hack_target "/${GW_XSCREENSAVER_HACK_DIR}" "/${CMAKE_INSTALL_BINDIR}/gravewaltz")
file(CREATE_LINK "${gw_hack_target}" "${gw_dist_out}/gravewaltz" SYMBOLIC)

install(TARGETS gravewaltz RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS gw_setup_module gw_music_module gw_message_box_module LIBRARY DESTINATION ${GW_MODULE_DEST})
install(DIRECTORY ${GW_DRIVE_C}/ DESTINATION ${GW_DATA_DEST}/drive_c)
install(FILES ${CMAKE_BINARY_DIR}/art/banner.png ${CMAKE_BINARY_DIR}/art/icon.png DESTINATION ${GW_DATA_DEST}/art)
install(FILES "${gw_dist}/gravewaltz.xml" DESTINATION ${GW_XSCREENSAVER_CONFIG_DIR})
install(FILES "${gw_dist_out}/gravewaltz" DESTINATION ${GW_XSCREENSAVER_HACK_DIR})
install(FILES "${gw_dist_out}/gravewaltz.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES "${gw_dist}/gravewaltz-settings.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Every size of the icon theme's hicolor/<size>x<size>/apps/gravewaltz.png,
# drawn by the artwork generator from the one icon Windows shares.
install(DIRECTORY ${CMAKE_BINARY_DIR}/art/hicolor/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# MATE's screen saver lists the hacks that have an entry here (its menu of
# the category Screensaver), and runs them with $XSCREENSAVER_WINDOW set.
install(FILES "${gw_dist}/gravewaltz-screensaver.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers
  RENAME gravewaltz.desktop)
# The copyright file in Debian's format, the project's license in it
# indented, an empty line written as " .".
file(STRINGS "${CMAKE_SOURCE_DIR}/LICENSE" gw_license_lines)
set(GW_LICENSE_TEXT "")
foreach(line IN LISTS gw_license_lines)
  if(line STREQUAL "")
    string(APPEND GW_LICENSE_TEXT " .\n")
  else()
    string(APPEND GW_LICENSE_TEXT " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" GW_LICENSE_TEXT "${GW_LICENSE_TEXT}")
file(READ "${gw_dist}/copyright" gw_copyright)
string(CONFIGURE "${gw_copyright}" gw_copyright @ONLY)
file(WRITE "${gw_dist_out}/copyright" "${gw_copyright}")
install(FILES "${gw_dist_out}/copyright" "${gw_dist_out}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gravewaltz)

set(GW_PACKAGE_MAINTAINER "${GW_PUBLISHER} <gravewaltz@example.org>" CACHE STRING
  "The Maintainer of the Debian package")

# The package's own change log, as Debian keeps one for every package,
# dated by the sources, not by the day of the build: SOURCE_DATE_EPOCH as
# it was when the build was configured, else the time of the last commit
# (source_date.cmake). Written again only after a commit, or when
# SOURCE_DATE_EPOCH changed, so that two builds of one tree give the same
# package.
set(gw_changelog_depends "${gw_dist}/changelog.cmake" "${gw_dist}/source_date.cmake")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --absolute-git-dir
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE gw_git_dir
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # Every commit adds a line to the log of HEAD.
  if(gw_git_dir AND EXISTS "${gw_git_dir}/logs/HEAD")
    list(APPEND gw_changelog_depends "${gw_git_dir}/logs/HEAD")
  endif()
endif()
add_custom_command(OUTPUT "${gw_dist_out}/changelog.gz"
  COMMAND ${CMAKE_COMMAND} "-DGW_SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}" "-DGW_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
          "-DGW_GIT=${GIT_EXECUTABLE}" "-DGW_VERSION=${PROJECT_VERSION}" "-DGW_MAINTAINER=${GW_PACKAGE_MAINTAINER}"
          "-DGW_OUT=${gw_dist_out}/changelog" -P "${gw_dist}/changelog.cmake"
  DEPENDS ${gw_changelog_depends}
  COMMENT "Writing the package's change log" VERBATIM)
add_custom_target(gw_changelog ALL DEPENDS "${gw_dist_out}/changelog.gz")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gravewaltz)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${GW_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "${GW_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Halloween screen saver with dancing skeletons and music")
set(CPACK_PACKAGE_DESCRIPTION
  "Three skeletons, a witch and a scarecrow dance under the moon, a second\n"
  "witch flies across the sky, two ghosts drift about and a playlist of\n"
  "seven tunes plays. Gravewaltz runs full screen on its own or as an\n"
  "xscreensaver hack with its own settings page, and has a settings dialog.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fluid-soundfont-gm | sf2-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
# The times inside the package are those of the sources too.
set(CPACK_PROJECT_CONFIG_FILE "${gw_dist}/cpack_project.cmake")
set(CPACK_GW_DIST "${gw_dist}")
set(CPACK_GW_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
set(CPACK_GW_GIT "${GIT_EXECUTABLE}")
set(CPACK_GW_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
include(CPack)
