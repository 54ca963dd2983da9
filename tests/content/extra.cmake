# The content tests draw the same pictures as velum-content, run the tools again, and read the archive
# it wrote with velum-pak.
target_link_libraries(velum_tests_content PRIVATE velum_content_lib)
add_dependencies(velum_tests_content velum-content velum-music velum-setupart velum_datas velum-pak)
