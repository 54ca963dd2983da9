// Shared libraries loaded by path at run time, and their entry points looked up by name.
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library file at path (a path, never a name searched for). False with errorText set on failure.
    bool Load(const std::string& path);

    // The address of an exported symbol; null when nothing is loaded or the name is not exported.
    void* Find(const char* name) const;

    // Unloads the library. Nothing when none is loaded.
    void Unload();

    bool IsLoaded() const { return handle != nullptr; }

    std::string errorText;

private:
    void* handle = nullptr;
};

}  // namespace platform
