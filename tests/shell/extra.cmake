# The setup dialog's tests draw their own small bitmaps.
target_sources(velum_tests_shell PRIVATE ${CMAKE_SOURCE_DIR}/tools/setupart/BmpFile.cpp)
target_include_directories(velum_tests_shell PRIVATE ${CMAKE_SOURCE_DIR}/tools/setupart)
