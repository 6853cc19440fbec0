# The contract suite: every case once, run on each back end of the build
# (the test back end, and the Linux one under a virtual display or the
# Windows one under Wine).
if(TARGET gw_platform_linux)
  set(gw_contract_system ${CMAKE_CURRENT_LIST_DIR}/contract/linux_backend.cpp)
  set(gw_contract_libs gw_platform_linux)
elseif(TARGET gw_platform_windows)
  set(gw_contract_system ${CMAKE_CURRENT_LIST_DIR}/contract/windows_backend.cpp)
  set(gw_contract_libs gw_platform_windows)
endif()
if(DEFINED gw_contract_system)
  gw_add_test(contract_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/contract/surface_contract_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/contract/renderer_contract_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/contract/platform_contract_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/contract/test_backend.cpp
      ${gw_contract_system}
    LIBS ${gw_contract_libs} gw_platform_test gw_components gw_contract
    LABELS contract)
endif()
