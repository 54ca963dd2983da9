# The audio library the program carries inside itself: libvelumaudio.so, the whole of velum_soundlib
# (MP3 over libmpg123, output through SDL2), embedded in the program as resource "BASS_DLL" of type "BASS".
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(velum_soundlib PRIVATE -fno-gnu-unique)   # unique symbols would keep it loaded after unloading
endif()
# Its code is hidden but for the entry points (velum_layer's HIDDEN, CMakeLists.txt).

# A shared object needs a source of its own; all its code comes from the static library.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/soundlib/velumaudio.cpp
     CONTENT "// libvelumaudio.so is the whole of velum_soundlib (entry points in src/soundlib/AudioLibrary.cpp).\n")
add_library(velumaudio SHARED ${CMAKE_BINARY_DIR}/soundlib/velumaudio.cpp)
target_link_libraries(velumaudio PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,velum_soundlib>")
if(NOT VELUM_FUZZ AND NOT VELUM_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  target_link_options(velumaudio PRIVATE -Wl,--no-undefined)   # every library it needs is linked
endif()

velum_add_resources(TARGET velum_resources ENTRIES "BASS" "BASS_DLL" $<TARGET_FILE:velumaudio>)
