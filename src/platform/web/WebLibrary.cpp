// WebLibrary: SharedLibrary and LoadLibraryFromMemory over the libraries linked into the page.
#include "platform/MemoryLibrary.h"
#include "platform/SharedLibrary.h"
#include "platform/web/BuiltInLibrary.h"

#include <cstring>
#include <map>
#include <string>

namespace platform {

namespace {

struct Table {
    const BuiltInSymbol* symbols;
    size_t count;
};

std::map<std::string, Table>& Libraries()
{
    static std::map<std::string, Table> libraries;
    return libraries;
}

// The library's name in its resource: the bytes up to the first line end, at most 64 of them.
std::string NameIn(const void* data, size_t size)
{
    const char* text = static_cast<const char*>(data);
    size_t length = 0;
    while (length < size && length < 64 && text[length] != '\n' && text[length] != '\r' && text[length] != '\0')
        ++length;
    return std::string(text, length);
}

}  // namespace

void RegisterBuiltInLibrary(const char* name, const BuiltInSymbol* symbols, size_t count)
{
    Libraries()[name] = {symbols, count};
}

SharedLibrary::~SharedLibrary()
{
    Unload();
}

// `path` is the name a linked library was registered under.
bool SharedLibrary::Load(const std::string& path)
{
    Unload();
    auto it = Libraries().find(path);
    if (it == Libraries().end()) {
        errorText = "no library \"" + path + "\" is linked into the page";
        return false;
    }
    handle = const_cast<Table*>(&it->second);
    errorText.clear();
    return true;
}

void* SharedLibrary::Find(const char* name) const
{
    if (!handle || !name) return nullptr;
    const Table& table = *static_cast<const Table*>(handle);
    for (size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.symbols[i].name, name) == 0) return table.symbols[i].address;
    return nullptr;
}

void SharedLibrary::Unload()
{
    handle = nullptr;
}

bool LoadLibraryFromMemory(SharedLibrary& library, const void* data, size_t size, const char*, std::string& reason)
{
    if (library.Load(NameIn(data, size))) return true;
    reason = library.errorText;
    return false;
}

}  // namespace platform
