// ShowManifest: the entries' names, numbered for a series, and the look-up of a name.
#include "manifest/ShowManifest.h"

#include <cctype>
#include <cstdio>

namespace manifest {

// Maps an asset and index to an archive name and back: Name fills in the row's pattern, and Find
// builds each name in table order until one matches.
std::string Name(Asset asset, size_t index)
{
    const Entry& entry = EntryOf(asset);
    if (entry.count == 1) return entry.name;
    char name[128];
    // CityFacades has first 1, so index 2 gives facade3.jpg.
    std::snprintf(name, sizeof name, entry.name, static_cast<int>(entry.first + index));
    return name;
}

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    // tolower accepts only unsigned char values or EOF, hence the casts.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

bool Find(const std::string& name, Asset& asset, size_t& index)
{
    for (const Entry& entry : kEntries)
        for (size_t i = 0; i < entry.count; ++i)
            if (SameName(Name(entry.asset, i), name)) {
                asset = entry.asset;
                index = i;
                return true;
            }
    return false;
}

const char* FileName(const char* name)
{
    // The result points into name, and is the whole of it without a backslash.
    const char* file = name;
    for (const char* c = name; *c; ++c)
        if (*c == '\\') file = c + 1;
    return file;
}

}  // namespace manifest
