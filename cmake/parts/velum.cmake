# The program: build/bin/velum, and libpng for the capture backend's frames.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(velum_platform PUBLIC PkgConfig::PNG)

add_executable(velum src/main.cpp)
target_link_libraries(velum PRIVATE velum_core)
if(TARGET velum_resources)
  target_link_libraries(velum PRIVATE velum_resources)
endif()

# The audio phases are called once their code exists: VELUM_HAVE_AUDIO is 1 when a source under
# src/sound defines them.
file(GLOB_RECURSE velum_sound_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/sound/*.cpp)
set(velum_have_audio 0)
foreach(source ${velum_sound_sources})
  file(STRINGS ${source} hits REGEX "BindLibrary\\(")
  if(hits)
    set(velum_have_audio 1)
  endif()
endforeach()
target_compile_definitions(velum_core PUBLIC VELUM_HAVE_AUDIO=${velum_have_audio})
