// Groups: none on Windows (cmake/windows/test-posix.h).
#pragma once

#include <stddef.h>

inline int setgroups(size_t, const void*)
{
    return NotOnWindows();
}
