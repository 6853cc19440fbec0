# The Linux MIDI player (FluidSynth). Plays into WAV files, so no sound
# device is needed; the real tunes are rendered when they have been generated.
gw_add_test(midi_player_test
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/midi_player_test.cpp
  LIBS gw_platform_linux gw_fluid_engine
  LABELS music)
