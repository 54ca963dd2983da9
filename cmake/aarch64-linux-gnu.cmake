# Linux arm64 from an x86-64 Debian (make cross-arm64): Debian's cross compiler and the :arm64 libraries
# installed beside the amd64 ones (scripts/install-arm64-deps). The arm64 programs run here under qemu: CMake
# puts the emulator before them wherever it runs one (the tests' listing, ctest).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")

# Multiarch: the arm64 libraries live in /usr/lib/aarch64-linux-gnu, the headers in /usr/include (shared) and
# /usr/include/aarch64-linux-gnu. Programs found are the build machine's, libraries and headers the target's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

find_program(VELUM_QEMU_AARCH64 qemu-aarch64-static)
if(VELUM_QEMU_AARCH64)
  # The arm64 dynamic loader and libraries are installed in their multiarch places (libc6:arm64).
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELUM_QEMU_AARCH64})
endif()
