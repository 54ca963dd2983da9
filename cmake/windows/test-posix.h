// What the unit tests take from POSIX beyond MinGW-w64's C runtime, for their Windows build (tests/CMakeLists.txt
// includes it before every test source; cmake/windows/test-include/ holds the headers they name). Nothing here
// starts a process or changes an owner: those calls fail with ENOSYS, and the cases that need them are left to
// Linux (scripts/test-windows names them).
#pragma once

#include "posix-names.h"  // first: it chooses what the C runtime's headers declare

#include <errno.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifndef S_ISLNK
#define S_ISLNK(mode) 0  // Windows links are not made by the tests
#endif

inline int NotOnWindows()
{
    errno = ENOSYS;
    return -1;
}

inline pid_t fork()
{
    return NotOnWindows();
}
inline int geteuid()
{
    return 1000;  // no root who reads everything: a test's own rights are those it runs with
}
inline int setuid(int)
{
    return NotOnWindows();
}
inline int setgid(int)
{
    return NotOnWindows();
}
inline int symlink(const char*, const char*)
{
    return NotOnWindows();
}
inline int mkdir(const char* path, int)
{
    return _mkdir(path);
}
inline int lstat(const char* path, struct stat* info)
{
    return stat(path, info);
}
inline size_t malloc_usable_size(void* block)
{
    return _msize(block);
}
