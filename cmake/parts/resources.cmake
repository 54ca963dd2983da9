# Embedded resources: files turned into byte arrays at build time and registered in the program's
# resource table (platform/Resources.h), looked up by type and name.
#
#   velum_add_resources(TARGET <object library> ENTRIES <type> <name> <file> [<type> <name> <file> ...])
#
# The object library is made on first use and can be given more entries by later calls; an
# executable that links it carries the entries. <file> may be a path or $<TARGET_FILE:target>.
# Numbered resources use the number as name ("BITMAP" "130" picture.bmp). The target's property
# VELUM_RESOURCE_ENTRIES lists "<type> <name>" of every entry.
#
# Run as a script (cmake -P) this file writes one generated source instead.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${RESOURCE_INPUT}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  if(size EQUAL 0)
    set(body "0")   # an array may not be empty; the entry still says 0 bytes
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)"
           "\\1\n" body "${body}")
  endif()
  file(WRITE "${RESOURCE_OUTPUT}.new"
"// Generated at build time: resource \"${RESOURCE_NAME}\" of type \"${RESOURCE_TYPE}\", ${size} bytes.
#include \"platform/Resources.h\"

namespace {

const uint8_t bytes[] = {
${body}
};
const platform::ResourceEntry entry = {\"${RESOURCE_TYPE}\", \"${RESOURCE_NAME}\", bytes, ${size}};
platform::ResourceTable table = {&entry, 1, nullptr};
const platform::ResourceRegistration registration(table);

}  // namespace
")
  file(RENAME "${RESOURCE_OUTPUT}.new" "${RESOURCE_OUTPUT}")
  return()
endif()

set(VELUM_RESOURCES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(velum_add_resources)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "TARGET" "ENTRIES")
  list(LENGTH ARG_ENTRIES count)
  math(EXPR remainder "${count} % 3")
  if(NOT ARG_TARGET OR count EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "velum_add_resources(TARGET <name> ENTRIES <type> <name> <file> ...)")
  endif()
  if(NOT TARGET ${ARG_TARGET})
    add_library(${ARG_TARGET} OBJECT)
    target_link_libraries(${ARG_TARGET} PUBLIC velum_platform)
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR n "${i} + 1")
    math(EXPR f "${i} + 2")
    list(GET ARG_ENTRIES ${i} type)
    list(GET ARG_ENTRIES ${n} name)
    list(GET ARG_ENTRIES ${f} file)
    if(NOT type MATCHES "^[A-Za-z0-9_]+$" OR NOT name MATCHES "^[A-Za-z0-9_]+$")
      message(FATAL_ERROR "velum_add_resources: type and name are letters, digits and '_': ${type} ${name}")
    endif()
    set(depends ${file})
    if(file MATCHES "^\\$<TARGET_FILE:([^>]+)>$")
      set(depends ${CMAKE_MATCH_1})   # a target: build it first, embed again when it changes
    endif()
    set(output ${CMAKE_BINARY_DIR}/resources/${ARG_TARGET}/${type}_${name}.cpp)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DRESOURCE_TYPE=${type} -DRESOURCE_NAME=${name} -DRESOURCE_INPUT=${file}
              -DRESOURCE_OUTPUT=${output} -P ${VELUM_RESOURCES_SCRIPT}
      DEPENDS ${depends} ${VELUM_RESOURCES_SCRIPT}
      COMMENT "Embedding resource ${type} ${name}"
      VERBATIM)
    target_sources(${ARG_TARGET} PRIVATE ${output})
    set_property(TARGET ${ARG_TARGET} APPEND PROPERTY VELUM_RESOURCE_ENTRIES "${type} ${name}")
  endforeach()
endfunction()
