# Windows x64 from an x86-64 Debian (make windows): MinGW-w64's cross compilers of the posix thread model
# (std::thread) and its own Windows headers. The libraries below the program (SDL2, zlib, libjpeg-turbo,
# libpng, mpg123) and GoogleTest are built for Windows into one prefix by scripts/build-windows-libs, given
# as VELUM_WINDOWS_PREFIX. The Windows programs run here under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "archiver")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "ranlib")

# Kept for the libraries' own builds and for try_compile, which see the cache of the project.
set(VELUM_WINDOWS_PREFIX "$ENV{VELUM_WINDOWS_PREFIX}" CACHE PATH "the Windows libraries (scripts/build-windows-libs)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELUM_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VELUM_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The GCC runtime, the C++ library and winpthread linked into each program: the programs need only the DLLs
# of the libraries above beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")

find_program(VELUM_WINE wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VELUM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELUM_WINE})
endif()

# pkg-config reads the Windows libraries' files alone.
if(VELUM_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${VELUM_WINDOWS_PREFIX}/lib/pkgconfig:${VELUM_WINDOWS_PREFIX}/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
