# The MIDI player: FluidSynth through SDL's audio device, or into a WAV file.
# The program holds the player; the synthesizer (FluidSynth) lies in the
# music module, gravewaltz-music.so, loaded by the first Play.
target_sources(gw_platform_linux PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/fluid_midi_player.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/wav_writer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sound_logs.cpp)
target_link_libraries(gw_platform_linux PRIVATE ${CMAKE_DL_LIBS})

# Where the soundfont lies and which one plays a tune, for the player and
# for the tool that makes the tunes' own fonts (tools/fontsubset).
gw_library(gw_soundfont_search platform/linux ${CMAKE_CURRENT_SOURCE_DIR}/soundfont_search.cpp)
target_link_libraries(gw_soundfont_search PUBLIC gw_components PkgConfig::GW_GLIB)
target_link_libraries(gw_platform_linux PUBLIC gw_soundfont_search)

# The synthesizer, for the module and for the tests and benchmarks that
# make one without the module. Its MIDI file reader comes from the
# position-independent components library.
gw_library(gw_fluid_engine platform/linux ${CMAKE_CURRENT_SOURCE_DIR}/fluid_engine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fluid_tune_font.cpp)
set_target_properties(gw_fluid_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(gw_fluid_engine PUBLIC gw_components PkgConfig::GW_FLUID)
gw_module(gw_music_module gravewaltz-music ${CMAKE_CURRENT_SOURCE_DIR}/music_module.cpp)
target_link_libraries(gw_music_module PRIVATE gw_fluid_engine)
