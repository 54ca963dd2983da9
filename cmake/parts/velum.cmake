# The program: build/bin/velum, from the files at the top of src/, with its embedded resources.
file(GLOB VELUM_PROGRAM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
add_executable(velum ${VELUM_PROGRAM_SOURCES})
velum_use_layer(velum hosts)
target_link_libraries(velum PRIVATE velum_version)

# Every resource the program looks up must be built into it: icon 128, the setup window's bitmaps 130 to
# 142, pointer 145 (setupart.cmake) and the audio library (soundlib.cmake).
set(VELUM_PROGRAM_RESOURCES "ICON 128" "CURSOR 145" "BASS BASS_DLL")
foreach(number RANGE 130 142)
  list(APPEND VELUM_PROGRAM_RESOURCES "BITMAP ${number}")
endforeach()
if(NOT TARGET velum_resources)
  message(FATAL_ERROR "the program's resource table (velum_resources) was not made")
endif()
get_target_property(VELUM_BUILT_RESOURCES velum_resources VELUM_RESOURCE_ENTRIES)
foreach(resource ${VELUM_PROGRAM_RESOURCES})
  if(NOT resource IN_LIST VELUM_BUILT_RESOURCES)
    message(FATAL_ERROR "the program's resource table lacks ${resource}")
  endif()
endforeach()
target_link_libraries(velum PRIVATE velum_resources)
