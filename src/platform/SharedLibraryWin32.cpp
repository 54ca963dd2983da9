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
    // A bare name would make the system search its folders; always name the file itself. The libraries it
    // needs are looked for beside it first, then beside the program.
    const bool hasFolder = path.find_first_of("/\\:") != std::string::npos;
    std::string file = hasFolder ? path : ".\\" + path;
    for (char& c : file) {
        if (c == '/') c = '\\';  // the altered search order wants a full Windows path
    }
    HMODULE module = LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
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
