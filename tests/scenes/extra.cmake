# The scene tests build the scenes and textures with the generators the content tool uses.
target_link_libraries(velum_tests_scenes PRIVATE velum_scenes velum_numeric)
