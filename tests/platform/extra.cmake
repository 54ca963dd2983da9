# The platform tests load the audio library by path and find it, and a sample file, in a resource table
# of their own.
add_dependencies(velum_tests_platform velumaudio)
velum_add_resources(TARGET velum_tests_platform_resources ENTRIES
  "BASS" "BASS_DLL" $<TARGET_FILE:velumaudio>
  "TEST" "Sample" ${CMAKE_CURRENT_LIST_DIR}/ResourceSample.txt
  "TEST" "130" ${CMAKE_CURRENT_LIST_DIR}/ResourceSample.txt)
target_link_libraries(velum_tests_platform PRIVATE velum_tests_platform_resources)
target_compile_definitions(velum_tests_platform PRIVATE
  VELUM_AUDIO_LIBRARY="$<TARGET_FILE:velumaudio>"
  VELUM_RESOURCE_SAMPLE="${CMAKE_CURRENT_LIST_DIR}/ResourceSample.txt")
