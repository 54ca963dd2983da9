// Loading a shared library from memory: memfd_create, the bytes written in, dlopen on /proc/self/fd/N.
#include "platform/MemoryLibrary.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U  // kernels from 6.3 on: the memory file may be mapped executable
#endif

namespace platform {
namespace {

// An executable anonymous memory file, or -1 with errno set. Older kernels know no MFD_EXEC (and
// allow executing every memory file); newer ones may refuse it by policy (vm.memfd_noexec).
int ExecutableMemoryFile(const char* name)
{
    const int descriptor = memfd_create(name, MFD_CLOEXEC | MFD_EXEC);
    if (descriptor >= 0 || errno != EINVAL) return descriptor;
    return memfd_create(name, MFD_CLOEXEC);
}

bool WriteAll(int descriptor, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool LoadLibraryFromMemory(SharedLibrary& library, const void* data, size_t size, const char* name, std::string& reason)
{
    library.Unload();
    const int descriptor = ExecutableMemoryFile(name);
    if (descriptor < 0) {
        reason = std::string("no memory file: ") + std::strerror(errno);
        return false;
    }
    bool loaded = false;
    if (!WriteAll(descriptor, data, size))
        reason = std::string("cannot fill the memory file: ") + std::strerror(errno);
    else if (!(loaded = library.Load("/proc/self/fd/" + std::to_string(descriptor))))
        reason = library.errorText;
    ::close(descriptor);  // a loaded library keeps its own mapping
    return loaded;
}

}  // namespace platform
