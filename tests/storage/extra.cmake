# The tool tests run the built velum-pak.
add_dependencies(velum_tests_storage velum-pak)
