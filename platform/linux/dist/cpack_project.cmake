# Read by cpack as it makes the package: every time inside the package
# (the archive members, the files' times) is the time the sources are dated
# by, the same as the change log's, so that two builds of one tree give the
# same package. CPack takes it from SOURCE_DATE_EPOCH.
include("${CPACK_GW_DIST}/source_date.cmake")
gw_source_date(gw_epoch "${CPACK_GW_SOURCE_DATE_EPOCH}" "${CPACK_GW_SOURCE_DIR}" "${CPACK_GW_GIT}")
set(ENV{SOURCE_DATE_EPOCH} "${gw_epoch}")
