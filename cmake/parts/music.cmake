# The soundtrack synthesizer (velum_music) and its command, velum-music OUT.mp3 [OUT.wav].
if(NOT WIN32)   # a desktop tool; a Windows build runs the desktop build's
  find_library(VELUM_MP3LAME_LIBRARY mp3lame REQUIRED)
  find_path(VELUM_MP3LAME_INCLUDE lame/lame.h REQUIRED)

  add_library(velum_music STATIC
    tools/content/music/Arrange.cpp
    tools/content/music/Mixer.cpp
    tools/content/music/Score.cpp
    tools/content/music/Soundtrack.cpp
    tools/content/music/Synth.cpp
    tools/content/music/Voice.cpp)
  target_include_directories(velum_music PUBLIC tools/content/music PRIVATE ${VELUM_MP3LAME_INCLUDE})
  target_link_libraries(velum_music PUBLIC velum_storage ${VELUM_MP3LAME_LIBRARY})

  add_executable(velum-music tools/content/music/MusicMain.cpp)
  target_link_libraries(velum-music PRIVATE velum_music)
endif()

# The soundtrack is its own build step (VELUM_SOUNDTRACK, packed by content.cmake): it is rendered
# again only when the synthesizer or the score changes, not when a picture does.
set(VELUM_SOUNDTRACK ${CMAKE_BINARY_DIR}/content/velum.mp3)
add_custom_command(
  OUTPUT ${VELUM_SOUNDTRACK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/content
  COMMAND ${VELUM_MUSIC_TOOL} ${VELUM_SOUNDTRACK}
  DEPENDS ${VELUM_MUSIC_TOOL}
  COMMENT "Rendering the soundtrack"
  VERBATIM)
