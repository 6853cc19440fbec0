# The settings dialog: its logic on a fake view, and the real dialog driven
# under a virtual X display.
gw_add_test(setup_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/setup_dialog_test.cpp
  LIBS gw_platform_test gw_settings)

if(TARGET gravewaltz)
  add_test(NAME setup_dialog_e2e
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/setup_dialog_e2e.sh
            ${CMAKE_BINARY_DIR}/gravewaltz ${CMAKE_BINARY_DIR}/artifacts)
  set_tests_properties(setup_dialog_e2e PROPERTIES LABELS e2e TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()

if(TARGET gw_text_box_text)
  gw_add_test(text_box_text_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/linux/text_box_text_test.cpp LIBS gw_text_box_text)
endif()
