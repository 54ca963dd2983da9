# The end-to-end tests run the program itself.
add_dependencies(velum_tests_e2e velum velum_datas)
