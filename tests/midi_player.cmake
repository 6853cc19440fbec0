# The Linux MIDI player (FluidSynth). Plays into WAV files, so no sound
# device is needed; the real tunes are rendered when they have been generated.
gw_add_test(midi_player_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/midi_player_test.cpp
  LIBS gw_platform_linux gw_fluid_engine
  LABELS music)

# Each tune's own soundfont: when the player takes it, and that the tunes
# sound with it exactly as with the General MIDI soundfont.
gw_add_test(tune_fonts_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tune_fonts_test.cpp
  LIBS gw_platform_linux gw_fluid_engine
  LABELS music)
if(TARGET gw_tune_fonts)
  add_dependencies(tune_fonts_test gw_tune_fonts)
endif()
