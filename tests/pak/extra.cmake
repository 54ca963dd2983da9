# The tool tests run the built velum-pak, on archives they make and on the generated datas.pak, whose
# entries they take from the content tool's list.
target_link_libraries(velum_tests_pak PRIVATE velum_content_lib)
add_dependencies(velum_tests_pak velum-pak velum_datas)
