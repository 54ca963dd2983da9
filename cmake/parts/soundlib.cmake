# The audio library the program carries inside itself: libvelumaudio.so (MP3 over libmpg123, output
# through SDL2), embedded in the program as resource "BASS_DLL" of type "BASS".
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)

add_library(velumaudio SHARED
  src/soundlib/AudioLibrary.cpp
  src/soundlib/Mp3Decoder.cpp)
target_include_directories(velumaudio PRIVATE src)
target_link_libraries(velumaudio PRIVATE PkgConfig::SDL2 PkgConfig::MPG123 Threads::Threads)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(velumaudio PRIVATE -fno-gnu-unique)   # unique symbols would keep it loaded after unloading
endif()
set_target_properties(velumaudio PROPERTIES
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
if(NOT VELUM_FUZZ AND NOT VELUM_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  target_link_options(velumaudio PRIVATE -Wl,--no-undefined)   # every library it needs is linked
endif()

# The soundtrack writer of the capture mode decodes with the same decoder.
target_sources(velum_core PRIVATE src/soundlib/Mp3Decoder.cpp)
target_link_libraries(velum_core PUBLIC PkgConfig::MPG123)

velum_add_resources(TARGET velum_resources ENTRIES "BASS" "BASS_DLL" $<TARGET_FILE:velumaudio>)
