// Temporary files on Windows: unique names made here, exclusive creation through the C runtime's _open, the
// files of live objects removed when the console window is closed or the session ends.
#include <windows.h>

#include "platform/TempFile.h"

#include "platform/LiveFiles.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

namespace platform {
namespace {

// The files of live TempFile objects, for a console event that ends the process without running any destructor:
// its console window closed, the user logging off, the system shutting down. (Ctrl+C and Ctrl+Break are left to
// the program, which shuts down by itself and removes its files.)
LiveFiles live;

BOOL WINAPI RemoveLiveFilesOnEnding(DWORD event)
{
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        live.RemoveAll([](const char* path) { DeleteFileA(path); });
    }
    return FALSE;  // the next handler, and at last the system's, goes on with the event
}

void WatchEndingEvents()
{
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(RemoveLiveFilesOnEnding, TRUE); });
}

int TrackLiveFile(const std::string& path)
{
    WatchEndingEvents();
    return live.Track(path);
}

void ForgetLiveFile(int slot)
{
    live.Forget(slot);
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Six letters or digits, different in every call.
std::string UniqueSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mutex mutex;
    static std::mt19937_64 generator(std::random_device{}() ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 32) ^
                                     GetTickCount64());
    std::lock_guard<std::mutex> guard(mutex);
    std::string suffix(6, 'a');
    for (char& c : suffix) c = letters[generator() % (sizeof letters - 1)];
    return suffix;
}

}  // namespace

std::string TemporaryDirectory()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string directory = fromEnvironment != nullptr ? fromEnvironment : "";
    if (directory.empty() || !IsFolder(directory)) {
        char path[MAX_PATH + 1];
        const DWORD length = GetTempPathA(sizeof path, path);
        directory = length > 0 && length < sizeof path ? std::string(path, length) : std::string(".");
    }
    while (directory.size() > 3 && (directory.back() == '\\' || directory.back() == '/')) directory.pop_back();
    return directory;
}

TempFile::~TempFile()
{
    Remove();
}

bool TempFile::Create(const char* prefix, const std::string& directory)
{
    Remove();
    const std::string folder = directory.empty() ? TemporaryDirectory() : directory;
    int fd = -1;
    std::string name;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = folder + "\\" + prefix + UniqueSuffix();
        fd = _open(name.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        errorText = "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
        return false;
    }
    descriptor = fd;
    length = 0;
    path = name;
    liveSlot = TrackLiveFile(path);
    errorText.clear();
    return true;
}

bool TempFile::Write(const void* data, size_t size)
{
    return WriteAt(length, data, size);
}

bool TempFile::WriteAt(uint64_t offset, const void* data, size_t size)
{
    if (descriptor < 0) {
        errorText = "the temporary file is not open";
        return false;
    }
    if (_lseeki64(descriptor, static_cast<__int64>(offset), SEEK_SET) < 0) {
        errorText = path + ": " + std::strerror(errno);
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const unsigned block = static_cast<unsigned>(std::min<size_t>(size, 1u << 30));
        const int written = _write(descriptor, bytes, block);
        if (written <= 0) {
            errorText = path + ": " + std::strerror(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        offset += static_cast<uint64_t>(written);
        size -= static_cast<size_t>(written);
        length = std::max(length, offset);
    }
    return true;
}

bool TempFile::Close()
{
    if (descriptor < 0) return true;
    const int result = _close(descriptor);
    descriptor = -1;
    if (result != 0) {
        errorText = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool TempFile::Keep(const std::string& finalPath)
{
    if (path.empty()) {
        errorText = "there is no temporary file to keep";
        return false;
    }
    if (!Close()) return false;
    if (!MoveFileExA(path.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        errorText = finalPath + ": cannot replace it (system error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    ForgetLiveFile(liveSlot);
    liveSlot = -1;
    path.clear();
    return true;
}

void TempFile::Remove()
{
    if (descriptor >= 0) {
        _close(descriptor);
        descriptor = -1;
    }
    if (!path.empty()) {
        DeleteFileA(path.c_str());
        ForgetLiveFile(liveSlot);
        liveSlot = -1;
        path.clear();
    }
}

}  // namespace platform
