// The POSIX calls of the program's code and its tests that MinGW-w64's C runtime offers under other names or not
// at all: included before every C++ source of a Windows build (CMakeLists.txt).
#pragma once

#ifndef _CRT_RAND_S
#define _CRT_RAND_S  // rand_s, below
#endif

#include <direct.h>
#include <errno.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

inline int fsync(int descriptor)
{
    return _commit(descriptor);
}

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && getenv(name) != nullptr) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name)
{
    return _putenv_s(name, "") == 0 ? 0 : -1;
}

// The last six characters of `pattern` ("XXXXXX") replaced until a new folder of that name could be made.
inline char* mkdtemp(char* pattern)
{
    const size_t length = strlen(pattern);
    if (length < 6 || strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned int value = 0;
        for (size_t i = length - 6; i < length; ++i) {
            if (rand_s(&value) != 0) value = static_cast<unsigned int>(rand());
            pattern[i] = letters[value % (sizeof letters - 1)];
        }
        if (_mkdir(pattern) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}
