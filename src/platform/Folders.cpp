// Folders: mkdir, mkdtemp and a directory listing.
#include "platform/Folders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool MakeFolder(const std::string& path, std::string& error) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    error = std::strerror(errno);
    return false;
}

std::string MakeUniqueFolder(const std::string& prefix, std::string& error) {
    std::string pattern = prefix + "XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        error = std::strerror(errno);
        return std::string();
    }
    return pattern;
}

void RemoveFolder(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                std::remove((path + "/" + e->d_name).c_str());
        closedir(dir);
    }
    rmdir(path.c_str());
}

}  // namespace platform
