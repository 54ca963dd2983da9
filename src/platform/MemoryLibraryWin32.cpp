// Loading a shared library from memory on Windows: the system's loader takes files only, so the caller's
// fallback (a file in the temporary folder) is what loads it.
#include "platform/MemoryLibrary.h"

namespace platform {

bool LoadLibraryFromMemory(SharedLibrary& library, const void*, size_t, const char*, std::string& reason)
{
    library.Unload();
    reason = "Windows loads libraries from files only";
    return false;
}

}  // namespace platform
