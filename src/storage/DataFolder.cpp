// DataFolder: one folder for the whole process, set once the archive was located.
#include "storage/DataFolder.h"

namespace {

std::string& Folder()
{
    static std::string folder;
    return folder;
}

}  // namespace

void SetDataFolder(const std::string& folder)
{
    Folder() = folder;
}

const std::string& DataFolder()
{
    return Folder();
}

std::string InDataFolder(const std::string& path)
{
    const std::string& folder = Folder();
    if (folder.empty() || path.empty() || path[0] == '/') return path;
    return folder.back() == '/' ? folder + path : folder + "/" + path;
}
