# Writes the Debian package's change log and its compressed copy, dated by
# the sources (source_date.cmake).
#   cmake -DGW_SOURCE_DATE_EPOCH=<seconds or empty> -DGW_SOURCE_DIR=<dir> -DGW_GIT=<git or empty>
#         -DGW_VERSION=<x.y> -DGW_MAINTAINER=<name <address>> -DGW_OUT=<.../changelog> -P changelog.cmake
include("${CMAKE_CURRENT_LIST_DIR}/source_date.cmake")
gw_source_date(epoch "${GW_SOURCE_DATE_EPOCH}" "${GW_SOURCE_DIR}" "${GW_GIT}")
# string(TIMESTAMP) tells the time of SOURCE_DATE_EPOCH when it is set.
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${GW_OUT}"
  "gravewaltz (${GW_VERSION}) unstable; urgency=low\n\n"
  "  * Gravewaltz ${GW_VERSION}.\n\n"
  " -- ${GW_MAINTAINER}  ${date}\n")
execute_process(COMMAND gzip -9nkf "${GW_OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot compress ${GW_OUT}")
endif()
