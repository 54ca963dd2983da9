# The content tests draw the same pictures as velum-content.
target_link_libraries(velum_tests_content PRIVATE velum_content_lib)
