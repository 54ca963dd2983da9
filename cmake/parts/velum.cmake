# The program: build/bin/velum, and libpng for the PNG writer of imaging (captured frames, velum-pak decode).
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(velum_core PUBLIC PkgConfig::PNG)

add_executable(velum src/main.cpp)
target_link_libraries(velum PRIVATE velum_core)
if(TARGET velum_resources)
  target_link_libraries(velum PRIVATE velum_resources)
endif()
