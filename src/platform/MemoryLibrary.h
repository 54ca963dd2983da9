// Shared libraries loaded straight from bytes in memory, through an anonymous memory file.
#pragma once

#include <cstddef>
#include <string>

#include "platform/SharedLibrary.h"

namespace platform {

// Loads the library whose file content is `data` without writing it to any folder, so a temporary
// folder where programs may not run (mounted noexec) does not matter. `name` labels the memory file
// (it shows in /proc/<pid>/maps). False with reason set when the system offers no executable memory
// file or the loader refuses the bytes; the caller can then fall back to a file on disk.
bool LoadLibraryFromMemory(SharedLibrary& library, const void* data, size_t size, const char* name,
                           std::string& reason);

}  // namespace platform
