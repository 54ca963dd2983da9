// Waiting for child processes: none are started on Windows (cmake/windows/test-posix.h).
#pragma once

#include <sys/types.h>

#define WNOHANG 1
#define WIFEXITED(status) (((status)&0x7f) == 0)
#define WEXITSTATUS(status) (((status) >> 8) & 0xff)
#define WIFSIGNALED(status) (((status)&0x7f) != 0)
#define WTERMSIG(status) ((status)&0x7f)

inline pid_t waitpid(pid_t, int*, int)
{
    return NotOnWindows();
}
