# The sound tests: stand-in audio libraries, MP3s made with LAME, and a resource table of their own.
find_library(MP3LAME_LIBRARY mp3lame REQUIRED)
find_path(MP3LAME_INCLUDE_DIR lame/lame.h REQUIRED)

add_library(velum_test_fakeaudio SHARED ${CMAKE_CURRENT_LIST_DIR}/FakeAudioLibrary.c)
add_library(velum_test_fakeaudio_nostart SHARED ${CMAKE_CURRENT_LIST_DIR}/FakeAudioLibrary.c)
target_compile_definitions(velum_test_fakeaudio_nostart PRIVATE WITHOUT_START)
set_target_properties(velum_test_fakeaudio velum_test_fakeaudio_nostart PROPERTIES C_VISIBILITY_PRESET hidden)
add_dependencies(velum_tests_sound velum_test_fakeaudio velum_test_fakeaudio_nostart velumaudio)

velum_add_resources(TARGET velum_tests_sound_resources ENTRIES "BASS" "BASS_DLL" $<TARGET_FILE:velumaudio>)

target_include_directories(velum_tests_sound PRIVATE ${MP3LAME_INCLUDE_DIR})
target_link_libraries(velum_tests_sound PRIVATE velum_tests_sound_resources ${MP3LAME_LIBRARY})
target_compile_definitions(velum_tests_sound PRIVATE
  VELUM_AUDIO_LIBRARY="$<TARGET_FILE:velumaudio>"
  VELUM_FAKE_AUDIO="$<TARGET_FILE:velum_test_fakeaudio>"
  VELUM_FAKE_AUDIO_NOSTART="$<TARGET_FILE:velum_test_fakeaudio_nostart>")
