# velum-content: draws the show's pictures and texts and writes build/bin/datas.pak at build time.
if(NOT WIN32)   # a desktop tool; a Windows build runs the desktop build's
  find_package(Freetype REQUIRED)

  file(GLOB VELUM_CONTENT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/content/*.cpp)
  list(REMOVE_ITEM VELUM_CONTENT_SOURCES ${CMAKE_SOURCE_DIR}/tools/content/main.cpp)

  # The generators as a library, so that the tests can draw the same pictures.
  add_library(velum_content_lib STATIC ${VELUM_CONTENT_SOURCES})
  target_include_directories(velum_content_lib PUBLIC ${CMAKE_SOURCE_DIR}/tools/content)
  target_link_libraries(velum_content_lib PUBLIC velum_imaging velum_manifest velum_storage velum_music velum_scenes Freetype::Freetype)

  add_executable(velum-content ${CMAKE_SOURCE_DIR}/tools/content/main.cpp)
  target_link_libraries(velum-content PRIVATE velum_content_lib)
endif()

# The archive is drawn again when the tool changes; the soundtrack comes ready from its own step
# (music.cmake), so a change to a picture does not render the music again.
if(WIN32)   # the desktop build's archive: the same bytes
  add_custom_command(
    OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/datas.pak
    COMMAND ${CMAKE_COMMAND} -E copy ${VELUM_NATIVE_BUILD}/bin/datas.pak ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/datas.pak
    DEPENDS ${VELUM_NATIVE_BUILD}/bin/datas.pak
    COMMENT "Taking the desktop build's datas.pak"
    VERBATIM)
else()
  add_custom_command(
    OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/datas.pak
    COMMAND ${VELUM_CONTENT_TOOL} --soundtrack ${VELUM_SOUNDTRACK} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/datas.pak
    DEPENDS ${VELUM_CONTENT_TOOL} ${VELUM_SOUNDTRACK}
    COMMENT "Drawing the show's pictures into datas.pak"
    VERBATIM)
endif()
add_custom_target(velum_datas ALL DEPENDS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/datas.pak)
