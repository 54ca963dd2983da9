# velum-pak: list, extract, create, verify and decode the asset archive.
find_package(PNG REQUIRED)
file(GLOB VELUM_PAK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/pak/*.cpp)
add_executable(velum-pak ${VELUM_PAK_SOURCES})
target_link_libraries(velum-pak PRIVATE velum_imaging velum_manifest velum_storage PNG::PNG)
