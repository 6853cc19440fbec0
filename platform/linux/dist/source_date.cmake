# The time the sources are dated by, in seconds since 1970, for what the
# package dates (its change log, the times inside the package): the given
# SOURCE_DATE_EPOCH when it is one, else the time of the last commit of the
# sources, else the time of this file (sources without their history).
#   gw_source_date(<out> <given SOURCE_DATE_EPOCH or ""> <source dir> <git or "">)
function(gw_source_date out given source_dir git)
  set(epoch "${given}")
  if(NOT epoch MATCHES "^[0-9]+$" AND git)
    execute_process(COMMAND "${git}" log -1 --format=%ct WORKING_DIRECTORY "${source_dir}"
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    file(TIMESTAMP "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" epoch "%s" UTC)
  endif()
  set(${out} "${epoch}" PARENT_SCOPE)
endfunction()
