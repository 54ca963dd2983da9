# The content tests draw the same pictures as velum-content, and run the tool on the archive it wrote.
target_link_libraries(velum_tests_content PRIVATE velum_content_lib)
add_dependencies(velum_tests_content velum-content velum_datas)
