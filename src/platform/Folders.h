// Folders: making folders, claiming a new file's name, a new private folder beside a path, and removing a folder with the files in it.
#pragma once

#include <string>

namespace platform {

// Makes `path` (one level); an existing folder is fine. False with `error` set to the system's reason otherwise.
bool MakeFolder(const std::string& path, std::string& error);

// Makes a new, uniquely named folder `<prefix>XXXXXX` (mode 0700); its path, or empty with `error` set to the
// system's reason.
std::string MakeUniqueFolder(const std::string& prefix, std::string& error);

enum class NewFile { Created, Exists, Failed };

// Creates `path` as a new empty file (mode 0666 less the umask): never an existing entry of any kind, never
// through a link, dangling or not. Exists when something of that name is there; Failed with `error` set to the
// system's reason otherwise.
NewFile ClaimNewFile(const std::string& path, std::string& error);

// Removes the files directly in `path`, then the folder itself. Nothing when it does not exist.
void RemoveFolder(const std::string& path);

}  // namespace platform
