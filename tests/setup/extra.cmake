# The dialog's tests draw their own small bitmaps.
target_sources(velum_tests_setup PRIVATE ${CMAKE_SOURCE_DIR}/tools/setupart/BmpFile.cpp)
target_include_directories(velum_tests_setup PRIVATE ${CMAKE_SOURCE_DIR}/tools/setupart)
# The window tests run the program itself on a private X server.
add_dependencies(velum_tests_setup velum)
