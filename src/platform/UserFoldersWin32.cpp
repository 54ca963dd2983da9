// UserFolders on Windows: the program's module path, the working folder, full path names and the known Pictures
// folder of the shell.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/UserFolders.h"

#include <direct.h>
#include <io.h>

#include <cstdlib>

namespace platform {
namespace {

// Asks Windows for the folders, through narrow-character calls with fixed buffers except for the
// shell's wide pictures path, which is converted to UTF-8. The program's folder and the canonical
// path share one trimming step, which stops at three characters so that a drive root such as "C:\"
// keeps its separator. Nothing is remembered between calls.
std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    return path;
}

std::string Utf8(const wchar_t* text)
{
    // With -1 the size includes the terminating zero: "abc" gives 4, an empty text 1 and a failure
    // 0.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], size, nullptr, nullptr);
    result.resize(static_cast<size_t>(size - 1));
    return result;
}

}  // namespace

std::string ExecutableFolder()
{
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return std::string();
    const std::string program(path, length);
    const size_t slash = program.find_last_of("\\/");
    if (slash == std::string::npos) return std::string();
    // The separator goes in with the folder, so "C:\velum.exe" yields "C:\" and not "C:", which
    // would mean the drive's current folder.
    return WithoutTrailingSeparator(program.substr(0, slash + 1));
}

std::string WorkingFolder()
{
    char path[MAX_PATH * 4];
    return _getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

std::string CanonicalFolder(const std::string& path)
{
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full) return std::string();
    // GetFullPathNameA works on the text alone, so it takes this query to find out whether the
    // path exists.
    const DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::string();
    return WithoutTrailingSeparator(std::string(full, length));
}

bool IsWritableFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        _access(path.c_str(), 2) == 0;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const char* profile = std::getenv("USERPROFILE");
    return profile ? std::string(profile) : std::string();
}

std::string PicturesFolder()
{
    PWSTR folder = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &folder)) && folder) result = Utf8(folder);
    // The shell's buffer is the caller's to free even after a failed call, and CoTaskMemFree
    // accepts null.
    CoTaskMemFree(folder);
    return result;
}

}  // namespace platform
