// Folders: mkdir, mkdtemp, an exclusive open, stat, rename, a directory listing and flock on a folder.
#include "platform/Folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

// Wraps the POSIX file calls so that most failures come back as a return value, with the text for
// errno in `error` where the function has one. The free functions keep no state between calls.
// FolderLock alone holds something, an open descriptor of the folder, and the lock lasts as long
// as that descriptor stays open.
bool MakeFolder(const std::string& path, std::string& error)
{
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    error = std::strerror(errno);
    return false;
}

NewFile ClaimNewFile(const std::string& path, std::string& error)
{
    // O_EXCL makes the check and the creation one step, so of two processes claiming the same name
    // just one gets Created.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        close(fd);
        return NewFile::Created;
    }
    if (errno == EEXIST) return NewFile::Exists;
    error = std::strerror(errno);
    return NewFile::Failed;
}

std::string MakeUniqueFolder(const std::string& prefix, std::string& error)
{
    // mkdtemp overwrites the six X in place, so it needs a writable buffer: prefix "out-" becomes
    // "out-" plus six characters.
    std::string pattern = prefix + "XXXXXX";
    if (!mkdtemp(&pattern[0])) {
        error = std::strerror(errno);
        return std::string();
    }
    return pattern;
}

void RemoveFolder(const std::string& path)
{
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                std::remove((path + "/" + e->d_name).c_str());
        closedir(dir);
    }
    // rmdir takes only an empty folder, so a subfolder that still has contents keeps `path` in
    // place.
    rmdir(path.c_str());
}

PathKind KindOf(const std::string& path)
{
    struct stat st;
    // ENOTDIR means that a parent in the path is no folder, so nothing can exist there. Other
    // errors, such as a denied search, leave existence unknown and give Other.
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Other;
    if (S_ISDIR(st.st_mode)) return PathKind::Folder;
    return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& error)
{
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    // Cleared only once the folder is open, so a failed open leaves the caller's list as it was.
    entries.clear();
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        FolderEntry entry;
        entry.name = e->d_name;
        struct stat st;
        // lstat looks at the link itself. An entry removed since readdir stays listed, with isFile
        // false.
        entry.isFile = lstat((path + "/" + entry.name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

bool MoveFile(const std::string& from, const std::string& to, std::string& error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}

uint64_t FileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

FolderLock::~FolderLock()
{
    if (fd >= 0) close(fd);
}

FolderLock::Result FolderLock::Lock(const std::string& path, std::string& error)
{
    // An object that already holds a lock answers Locked without looking at `path`.
    if (fd >= 0) return Result::Locked;
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error = std::strerror(errno);
        return Result::Failed;
    }
    int locked;
    while ((locked = flock(folder, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) { }
    if (locked != 0) {
        // Saved first because close may change errno.
        const int reason = errno;
        close(folder);
        if (reason == EWOULDBLOCK) return Result::Busy;
        error = std::strerror(reason);
        return Result::Failed;
    }
    // Stored only on success, so after Busy or Failed the destructor has nothing to close.
    fd = folder;
    return Result::Locked;
}

}  // namespace platform
