# The sprite surface: bookkeeping, damage tracking and the SDL compositing.
foreach(name sprite_book_test sprite_composing_test sprite_difference_test)
  gw_add_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS gw_components LABELS sprite_surface)
endforeach()
if(TARGET gw_platform_linux)
  foreach(name sprite_headless_test sprite_scaler_test sprite_window_test)
    gw_add_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS gw_platform_linux LABELS sprite_surface)
  endforeach()
  gw_add_test(x11_presenter_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/x11_presenter_test.cpp LIBS gw_platform_linux
    LABELS sprite_surface OWN_DISPLAY)
  # Sets the root window's properties: a display of its own.
  gw_add_test(sdl_outputs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_outputs_test.cpp LIBS gw_platform_linux
    LABELS sprite_surface OWN_DISPLAY)
  # Also replays the real scene from the picture pack.
  gw_add_test(sprite_damage_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_damage_test.cpp
    LIBS gw_headless_platform gw_startup LABELS sprite_surface)
  add_dependencies(sprite_damage_test gw_assets)
endif()
