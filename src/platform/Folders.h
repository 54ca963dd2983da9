// Folders: making folders, claiming a new file's name, a new private folder beside a path, what a folder holds,
// moving and removing files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

enum class PathKind { Missing, Folder, File, Other };

// What `path` is (links followed).
PathKind KindOf(const std::string& path);

struct FolderEntry {
    std::string name;
    bool isFile = false;  // a regular file itself, not a link or a folder
};

// The entries of the folder `path` (without "." and ".."); false with `error` set to the system's reason.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& error);

// Renames `from` to `to` on the same file system, replacing a file there; false with `error` set otherwise.
bool MoveFile(const std::string& from, const std::string& to, std::string& error);

// The size of the file at `path` in bytes; 0 when there is none.
uint64_t FileSize(const std::string& path);

// An exclusive lock on a folder, held while the object lives and released by the system however the process ends:
// two holders for one folder exclude each other (the folder itself is not changed).
class FolderLock {
public:
    enum class Result { Locked, Busy, Failed };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting: Busy when another holder has it; Failed with `error` set to the system's
    // reason when the folder cannot be opened or the file system takes no such lock.
    Result Lock(const std::string& path, std::string& error);

private:
    int fd = -1;
};

}  // namespace platform
