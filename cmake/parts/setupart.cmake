# velum-setupart: draws the setup window's pictures at build time; they are embedded as the program's
# resources: icon 128, bitmaps 130 to 142 (132 the background), pointer 145; and the desktop's icon as PNG files.
if(NOT WIN32)   # a desktop tool; a Windows build runs the desktop build's
  add_executable(velum-setupart ${CMAKE_SOURCE_DIR}/tools/setupart/main.cpp ${CMAKE_SOURCE_DIR}/tools/setupart/BmpFile.cpp)
  target_link_libraries(velum-setupart PRIVATE velum_content_lib)
endif()

set(VELUM_SETUPART_DIR ${CMAKE_BINARY_DIR}/setupart)
set(VELUM_SETUPART_NUMBERS 128 130 131 132 133 134 135 136 137 138 139 140 141 142 145)
set(VELUM_SETUPART_FILES)
set(VELUM_SETUPART_ENTRIES)
foreach(number ${VELUM_SETUPART_NUMBERS})
  set(file ${VELUM_SETUPART_DIR}/setup_${number}.bmp)
  list(APPEND VELUM_SETUPART_FILES ${file})
  if(number EQUAL 128)
    list(APPEND VELUM_SETUPART_ENTRIES ICON ${number} ${file})
  elseif(number EQUAL 145)
    list(APPEND VELUM_SETUPART_ENTRIES CURSOR ${number} ${file})
  else()
    list(APPEND VELUM_SETUPART_ENTRIES BITMAP ${number} ${file})
  endif()
endforeach()

# The desktop's icon, the same artwork as icon 128 at the sizes the freedesktop icon theme takes.
set(VELUM_ICON_SIZES 32 48 64 128 256)
set(VELUM_ICON_FILES)
foreach(size ${VELUM_ICON_SIZES})
  list(APPEND VELUM_ICON_FILES ${VELUM_SETUPART_DIR}/icon_${size}.png)
endforeach()

add_custom_command(
  OUTPUT ${VELUM_SETUPART_FILES} ${VELUM_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUM_SETUPART_DIR}
  COMMAND ${VELUM_SETUPART_TOOL} ${VELUM_SETUPART_DIR}
  DEPENDS ${VELUM_SETUPART_TOOL}
  COMMENT "Drawing the setup window's pictures"
  VERBATIM)

velum_add_resources(TARGET velum_resources ENTRIES ${VELUM_SETUPART_ENTRIES})
add_custom_target(velum_icons ALL DEPENDS ${VELUM_ICON_FILES})
