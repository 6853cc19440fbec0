# The sprite surface of the Linux back end: SDL compositing into the saver
# window, and the same without a window for tests, benchmarks and pictures.
target_sources(gw_platform_linux PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sdl_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_drawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wayland_presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headless_surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/letterbox_scaler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_outputs.cpp
)
