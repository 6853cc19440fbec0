# The MIDI player: FluidSynth through SDL's audio device, or into a WAV file.
target_sources(gw_platform_linux PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/fluid_midi_player.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fluid_engine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wav_writer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sound_logs.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/soundfont_search.cpp)
target_link_libraries(gw_platform_linux PRIVATE ${CMAKE_DL_LIBS})
