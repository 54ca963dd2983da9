// Folders on Windows: _mkdir, an exclusive _open, file attributes, MoveFileEx, FindFirstFile and a folder opened
// without sharing as the lock.
#include <windows.h>
#undef MoveFile  // the system's name for MoveFileA; ours is platform::MoveFile

#include "platform/Folders.h"
#include "platform/SystemReasonWin32.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace platform {
namespace {

// Calls `each` with every entry of `path` but "." and ".."; false when the folder cannot be read.
template <typename Each>
bool EachEntry(const std::string& path, Each each)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) each(found);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

}  // namespace

bool MakeFolder(const std::string& path, std::string& error)
{
    if (_mkdir(path.c_str()) == 0) return true;
    if (errno == EEXIST && KindOf(path) == PathKind::Folder) return true;
    error = std::strerror(errno);
    return false;
}

NewFile ClaimNewFile(const std::string& path, std::string& error)
{
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
        _close(fd);
        return NewFile::Created;
    }
    if (errno == EEXIST) return NewFile::Exists;
    error = std::strerror(errno);
    return NewFile::Failed;
}

std::string MakeUniqueFolder(const std::string& prefix, std::string& error)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937_64 generator(std::random_device{}() ^ GetTickCount64() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 6; ++i) path += letters[generator() % (sizeof letters - 1)];
        if (_mkdir(path.c_str()) == 0) return path;
        if (errno != EEXIST) break;
    }
    error = std::strerror(errno);
    return std::string();
}

void RemoveFolder(const std::string& path)
{
    EachEntry(path, [&](const WIN32_FIND_DATAA& e) { DeleteFileA((path + "\\" + e.cFileName).c_str()); });
    RemoveDirectoryA(path.c_str());
}

PathKind KindOf(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME
            ? PathKind::Missing
            : PathKind::Other;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::Folder;
    return attributes & FILE_ATTRIBUTE_DEVICE ? PathKind::Other : PathKind::File;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries, std::string& error)
{
    entries.clear();
    const bool read = EachEntry(path, [&](const WIN32_FIND_DATAA& e) {
        FolderEntry entry;
        entry.name = e.cFileName;
        entry.isFile = (e.dwFileAttributes &
                        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
        entries.push_back(std::move(entry));
    });
    if (!read) error = SystemReason(GetLastError());
    return read;
}

bool MoveFile(const std::string& from, const std::string& to, std::string& error)
{
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error = SystemReason(GetLastError());
    return false;
}

uint64_t FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

FolderLock::~FolderLock()
{
    if (fd >= 0) CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)));
}

// A named mutex of the folder's full path, made by the first holder: a second holder finds it there until the
// first closes it, which the system does however the process ends. The folder itself stays open to everyone.
// (The handle is kept in `fd`: Windows handles are 32-bit values on 64-bit systems too.)
FolderLock::Result FolderLock::Lock(const std::string& path, std::string& error)
{
    if (fd >= 0) return Result::Locked;
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full || KindOf(full) != PathKind::Folder) {
        error = length == 0 || length >= sizeof full ? SystemReason(GetLastError()) : "no such folder";
        return Result::Failed;
    }
    std::string key(full, length);
    while (key.size() > 3 && (key.back() == '\\' || key.back() == '/')) key.pop_back();
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the path, case folded as Windows names are
    for (char c : key) {
        hash ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c == '/' ? '\\' : c);
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "Local\\velum-folder-%016llx", static_cast<unsigned long long>(hash));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
        error = SystemReason(GetLastError());
        return Result::Failed;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Result::Busy;
    }
    fd = static_cast<int>(reinterpret_cast<intptr_t>(mutex));
    return Result::Locked;
}

}  // namespace platform
