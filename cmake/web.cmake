# The show as a web page (emcmake cmake, make web): the layers built for WebAssembly, the page's program and
# its static site. Configured with:
#   VELUM_WEB_PREFIX    zlib and libjpeg-turbo built for WebAssembly (scripts/build-web-libs prints it)
#   VELUM_NATIVE_BUILD  the desktop build whose tools drew datas.pak and the setup window's pictures
#   VELUM_WEB_SITE      where the site goes (index.html, velum.js, velum.wasm, datas.pak and the page's files)
set(VELUM_WEB_PREFIX "" CACHE PATH "zlib and libjpeg-turbo built for WebAssembly")
set(VELUM_NATIVE_BUILD "" CACHE PATH "the desktop build that drew datas.pak and the setup pictures")
set(VELUM_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "the page's static site")
foreach(required VELUM_WEB_PREFIX VELUM_NATIVE_BUILD)
  if(NOT ${required})
    message(FATAL_ERROR "the web build needs -D${required}=... (make web sets it)")
  endif()
endforeach()

# The desktop's files that have a stand-in under web/ or no place in a page: SDL windows and the setup window
# over SDL, libraries loaded from files, the audio library over libmpg123 and SDL, PNG frames and WAV soundtracks
# of the capture, the desktop host.
set(VELUM_DESKTOP_ONLY
    "/src/platform/(Sdl[A-Za-z]*|SetupSdl|SharedLibrary|MemoryLibrary)\\.cpp$|/src/soundlib/(AudioLibrary|Mp3Decoder)\\.cpp$|/src/sound/SoundtrackWav\\.cpp$|/src/imaging/PngWriter\\.cpp$|/src/hosts/(DesktopHost|Capture[A-Za-z]*|VideoPipe|EncoderSettings|FrameScaling)\\.cpp$")

# C++ exceptions: the code catches std::bad_alloc and a thread that cannot be started; WebAssembly's own
# exception handling keeps calls direct (-fexceptions would route every call that may throw through JavaScript).
# -msse2 maps the SSE2 paths to WebAssembly's SIMD. -mbulk-memory makes the program's copies and fills of memory
# WebAssembly's own memory.copy and memory.fill, not the C library's word-by-word loops (memset) or a call out to
# JavaScript (memcpy of 512 bytes and more).
add_compile_options(-fwasm-exceptions -msse2 -msimd128 -mbulk-memory -O3)
add_link_options(-fwasm-exceptions -mbulk-memory -O3)
# With bulk memory the compiler keeps a thread_local variable in thread-local storage, which needs shared memory and
# threads: the page has one thread, and the one file with such a variable is compiled as before.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/imaging/ImagingMessages.cpp PROPERTIES COMPILE_OPTIONS -mno-bulk-memory)

foreach(library z jpeg)
  if(NOT EXISTS ${VELUM_WEB_PREFIX}/lib/lib${library}.a)
    message(FATAL_ERROR "${VELUM_WEB_PREFIX}/lib/lib${library}.a is missing: run scripts/build-web-libs")
  endif()
  add_library(velum_web_${library} STATIC IMPORTED)
  set_target_properties(velum_web_${library} PROPERTIES IMPORTED_LOCATION ${VELUM_WEB_PREFIX}/lib/lib${library}.a
                                                         INTERFACE_INCLUDE_DIRECTORIES ${VELUM_WEB_PREFIX}/include)
endforeach()
set(VELUM_PLATFORM_LIBRARIES)
set(VELUM_SOUNDLIB_LIBRARIES)
set(VELUM_IMAGING_LIBRARIES velum_web_jpeg)
set(VELUM_STORAGE_LIBRARIES velum_web_z)

macro(velum_web_page)
  include(${CMAKE_SOURCE_DIR}/cmake/parts/resources.cmake)
  # The setup window's pictures as the desktop's tool drew them; the audio library is linked into the page,
  # and its resource names it (platform/web/WebLibrary.cpp).
  set(entries ICON 128 ${VELUM_NATIVE_BUILD}/setupart/setup_128.bmp CURSOR 145
              ${VELUM_NATIVE_BUILD}/setupart/setup_145.bmp BASS BASS_DLL ${CMAKE_SOURCE_DIR}/web/audio-library.txt)
  foreach(number RANGE 130 142)
    list(APPEND entries BITMAP ${number} ${VELUM_NATIVE_BUILD}/setupart/setup_${number}.bmp)
  endforeach()
  velum_add_resources(TARGET velum_resources ENTRIES ${entries})

  add_executable(velum ${CMAKE_SOURCE_DIR}/web/main.cpp)
  velum_use_layer(velum hosts)
  target_link_libraries(velum PRIVATE velum_resources)
  set_target_properties(velum PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELUM_WEB_SITE} SUFFIX ".js")
  # The page hands over the code it downloaded (web/page.js), compiled at once as the program starts.
  target_link_options(velum PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sWASM_ASYNC_COMPILATION=0
    "-sEXPORTED_FUNCTIONS=['_main','_velum_web_input','_velum_web_play_again']"
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/library.js")
  set_property(TARGET velum APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/library.js)

  # The page's own files; the archive without its soundtrack, and the soundtrack beside it (the program takes
  # the loose file at the entry's path over the entry: the page writes it there once it has arrived); the
  # show's icon; then the list of the site's files, the service worker and the compressed copies (make-site).
  set(site_files)
  foreach(file index.html page.js page.css manifest.webmanifest)
    add_custom_command(OUTPUT ${VELUM_WEB_SITE}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/${file} ${VELUM_WEB_SITE}/${file}
      DEPENDS ${CMAKE_SOURCE_DIR}/web/${file} VERBATIM)
    list(APPEND site_files ${VELUM_WEB_SITE}/${file})
  endforeach()
  foreach(size 32 128 256)
    add_custom_command(OUTPUT ${VELUM_WEB_SITE}/icon-${size}.png
      COMMAND ${CMAKE_COMMAND} -E copy ${VELUM_NATIVE_BUILD}/setupart/icon_${size}.png ${VELUM_WEB_SITE}/icon-${size}.png
      DEPENDS ${VELUM_NATIVE_BUILD}/setupart/icon_${size}.png VERBATIM)
    list(APPEND site_files ${VELUM_WEB_SITE}/icon-${size}.png)
  endforeach()
  set(unpacked ${CMAKE_BINARY_DIR}/datas)
  add_custom_command(OUTPUT ${VELUM_WEB_SITE}/datas.pak ${VELUM_WEB_SITE}/velum.mp3
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${unpacked}
    COMMAND ${VELUM_NATIVE_BUILD}/bin/velum-pak extract ${VELUM_NATIVE_BUILD}/bin/datas.pak ${unpacked}
    COMMAND ${CMAKE_COMMAND} -E rename ${unpacked}/velum.mp3 ${VELUM_WEB_SITE}/velum.mp3
    COMMAND ${VELUM_NATIVE_BUILD}/bin/velum-pak create ${VELUM_WEB_SITE}/datas.pak ${unpacked}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${unpacked}
    DEPENDS ${VELUM_NATIVE_BUILD}/bin/datas.pak ${VELUM_NATIVE_BUILD}/bin/velum-pak
    COMMENT "Splitting the soundtrack off datas.pak" VERBATIM)
  list(APPEND site_files ${VELUM_WEB_SITE}/datas.pak ${VELUM_WEB_SITE}/velum.mp3)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/site.stamp
    COMMAND python3 ${CMAKE_SOURCE_DIR}/web/make-site ${VELUM_WEB_SITE} ${CMAKE_SOURCE_DIR}/web/sw.js
    COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/site.stamp
    DEPENDS ${site_files} velum ${CMAKE_SOURCE_DIR}/web/make-site ${CMAKE_SOURCE_DIR}/web/sw.js
    COMMENT "Listing and compressing the page's files" VERBATIM)
  add_custom_target(velum_site ALL DEPENDS ${CMAKE_BINARY_DIR}/site.stamp)
endmacro()
