# The end-to-end tests run the program itself (in virtual time, and in its windows on a private X
# server), with the shell tests' fixture for their archives.
velum_use_layer(velum_tests_e2e shell)
add_dependencies(velum_tests_e2e velum velum_datas)
# The manual pages' test compares them with the tools' --help.
add_dependencies(velum_tests_e2e velum-pak)
# The asset map of velum-pak, checked against the schedule.
target_sources(velum_tests_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tools/pak/AssetMap.cpp)
target_include_directories(velum_tests_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tools/pak)
# velum --loop's rounds, played in the test's process.
target_link_libraries(velum_tests_e2e PRIVATE velum_hosts)
