# The sprite surface: bookkeeping, damage tracking and the SDL compositing.
gw_add_test(sprite_book_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_book_test.cpp
  LIBS gw_core
  LABELS sprite_surface)
gw_add_test(sprite_composing_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_composing_test.cpp
  LIBS gw_core
  LABELS sprite_surface)
if(TARGET gw_platform_linux)
  gw_add_test(sprite_headless_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_headless_test.cpp
    LIBS gw_platform_linux
    LABELS sprite_surface)
  gw_add_test(sprite_scaler_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_scaler_test.cpp
    LIBS gw_platform_linux
    LABELS sprite_surface)
  gw_add_test(sprite_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_window_test.cpp
    LIBS gw_platform_linux
    LABELS sprite_surface)
  gw_add_test(sprite_damage_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_damage_test.cpp
    LIBS gw_platform_linux
    LABELS sprite_surface)
endif()
