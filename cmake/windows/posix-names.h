// The POSIX calls of the program's code that MinGW-w64's C runtime offers under other names: included before
// every C++ source of a Windows build (CMakeLists.txt).
#pragma once

#include <io.h>

inline int fsync(int descriptor)
{
    return _commit(descriptor);
}
