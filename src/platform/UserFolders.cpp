// UserFolders: /proc/self/exe, getcwd, realpath, access and the XDG user-dirs file.
#include "platform/UserFolders.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace platform {

// Answers each question from the POSIX system or the environment and keeps no state between calls.
// A folder that cannot be found comes back as an empty string, except that the working folder
// falls back to ".". The pictures lookup leans on the home lookup twice: for the default
// configuration folder and for "$HOME" in the file it reads.
std::string ExecutableFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? "/" : program.substr(0, slash);
}

std::string WorkingFolder()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

std::string CanonicalFolder(const std::string& path)
{
    // Given no buffer, realpath allocates the result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

bool IsWritableFolder(const std::string& path)
{
    return access(path.c_str(), W_OK | X_OK) == 0;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home ? std::string(home) : std::string();
}

std::string PicturesFolder()
{
    if (const char* given = std::getenv("XDG_PICTURES_DIR"); given && *given) return given;
    const std::string home = HomeFolder();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configFolder = config && *config ? std::string(config) : home.empty() ? "" : home + "/.config";
    if (configFolder.empty()) return std::string();
    // Lines such as XDG_PICTURES_DIR="$HOME/Pictures"; the value is quoted and may begin with $HOME.
    std::ifstream dirs(configFolder + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=\"";
    while (std::getline(dirs, line)) {
        // The size test asks for a closing quote besides the opening one: a line holding just the
        // key also ends in a quote, and the length below would wrap around.
        if (line.compare(0, key.size(), key) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home.empty()) return std::string();
            value = home + value.substr(5);
        }
        // The first matching line decides, and a path that is not absolute counts as none.
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return std::string();
}

}  // namespace platform
