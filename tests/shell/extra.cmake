# The shell tests start the show with sound too: the program's audio library as its resource.
velum_add_resources(TARGET velum_tests_shell_resources ENTRIES "BASS" "BASS_DLL" $<TARGET_FILE:velumaudio>)
add_dependencies(velum_tests_shell velumaudio)
target_link_libraries(velum_tests_shell PRIVATE velum_tests_shell_resources)
