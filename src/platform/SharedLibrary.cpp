// Shared libraries over dlopen, dlsym and dlclose.
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::~SharedLibrary()
{
    Unload();
}

bool SharedLibrary::Load(const std::string& path)
{
    Unload();
    // A path without a slash would make dlopen search the library path; always name the file itself.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        errorText = reason != nullptr ? reason : "cannot load " + path;
        return false;
    }
    errorText.clear();
    return true;
}

void* SharedLibrary::Find(const char* name) const
{
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void SharedLibrary::Unload()
{
    if (handle != nullptr) {
        dlclose(handle);
        handle = nullptr;
    }
}

}  // namespace platform
