# The setup dialog's tests draw their own small bitmaps.
target_sources(velum_tests_shell PRIVATE ${CMAKE_SOURCE_DIR}/tools/setupart/BmpFile.cpp)
target_include_directories(velum_tests_shell PRIVATE ${CMAKE_SOURCE_DIR}/tools/setupart)

# The shell tests start the show with sound too: the program's audio library as its resource.
velum_add_resources(TARGET velum_tests_shell_resources ENTRIES "BASS" "BASS_DLL" $<TARGET_FILE:velumaudio>)
add_dependencies(velum_tests_shell velumaudio)
target_link_libraries(velum_tests_shell PRIVATE velum_tests_shell_resources)
