// Shared libraries on Windows: LoadLibraryEx, GetProcAddress and FreeLibrary.
#include <windows.h>

#include "platform/SharedLibrary.h"
#include "platform/SystemReasonWin32.h"

namespace platform {

SharedLibrary::~SharedLibrary()
{
    Unload();
}

bool SharedLibrary::Load(const std::string& path)
{
    Unload();
    // A bare name would make the system search its folders; always name the file itself. A name without an
    // extension gets a closing dot, or the system would look for <name>.dll (temporary files have none). The
    // libraries it needs are looked for in the usual order: beside the program first.
    const bool hasFolder = path.find_first_of("/\\:") != std::string::npos;
    std::string file = hasFolder ? path : ".\\" + path;
    const size_t nameStart = file.find_last_of("/\\:") + 1;
    if (file.find('.', nameStart) == std::string::npos) file += '.';
    HMODULE module = LoadLibraryA(file.c_str());
    if (module == nullptr) {
        errorText = path + ": " + SystemReason(GetLastError());
        return false;
    }
    handle = reinterpret_cast<void*>(module);
    errorText.clear();
    return true;
}

void* SharedLibrary::Find(const char* name) const
{
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void SharedLibrary::Unload()
{
    if (handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle));
        handle = nullptr;
    }
}

}  // namespace platform
