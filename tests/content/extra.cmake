# The content tests draw the same pictures as velum-content, run the tools again (all four on the command
# line), and read the archive it wrote (the greetings text takes its names from the effects' list).
velum_use_layer(velum_tests_content effects)
target_link_libraries(velum_tests_content PRIVATE velum_content_lib)
add_dependencies(velum_tests_content velum-content velum-music velum-setupart velum-pak velum_datas)
target_link_libraries(velum_tests_content PRIVATE velum_version)
