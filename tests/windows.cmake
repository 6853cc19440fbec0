# Tests of the Windows back end, cross-built and run under Wine.
if(TARGET gw_platform_windows)
endif()
