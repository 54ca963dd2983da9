# velum_scenes: the generators of the show's 3D scene files and their textures, for the content tool.
# They paint with the content tool's canvas (velum_content_lib), which in turn lists the scenes: CMake
# resolves this cycle between the two static libraries.
file(GLOB VELUM_SCENES_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/content/scenes/*.cpp)
add_library(velum_scenes STATIC ${VELUM_SCENES_SOURCES})
target_include_directories(velum_scenes PUBLIC ${CMAKE_SOURCE_DIR}/tools/content/scenes ${CMAKE_SOURCE_DIR}/tools/content)
target_link_libraries(velum_scenes PUBLIC velum_engine3d velum_content_lib)
