// ReplaceFile on Windows: a temporary file beside the target, committed to the disk, then moved over it with
// MoveFileEx (a rename does not replace a file there). The temporary files being written are removed when the
// console window is closed, the user logs off or the system shuts down.
#include "storage/ReplaceFile.h"

// After the module's own header: some names of the system's are macros.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

namespace {

// Writes share three stages: CreateBeside makes a randomly named file next to the target and
// enters it in a slot of livePaths, the caller's fill writes it, and MoveIntoPlace renames it over
// the target. A failure after the first stage deletes the temporary file and puts the reason in
// error. The slot table is shared by the writing threads and the console handler; a
// TrackedTemporary frees its slot when the writing function returns. CheckReplaceable borrows only
// the file creation, without a slot, to learn beforehand whether a write can start.
constexpr size_t kLiveSlots = 8;
constexpr size_t kLivePathSize = 4096;
char livePaths[kLiveSlots][kLivePathSize];
std::atomic<bool> liveUsed[kLiveSlots];
// Keeps two writers from picking the same free slot. The handler and the freeing destructor do not
// take it, so the flags are atomic.
std::mutex liveMutex;

// Windows runs this on a thread of its own while writers may still be busy; it goes by the flags
// alone and waits for no lock.
BOOL WINAPI RemoveTemporariesOnEnding(DWORD event)
{
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        for (size_t i = 0; i < kLiveSlots; ++i) {
            if (liveUsed[i].load()) DeleteFileA(livePaths[i]);
        }
    }
    return FALSE;  // the next handler goes on with the event
}

int TrackTemporary(const std::string& path)
{
    // The closing zero must fit too, so 4095 bytes is the longest path that gets a slot. With -1
    // the write still goes on, only unknown to the handler.
    if (path.size() >= kLivePathSize) return -1;
    static std::once_flag once;
    std::call_once(once, [] { SetConsoleCtrlHandler(RemoveTemporariesOnEnding, TRUE); });
    std::lock_guard<std::mutex> guard(liveMutex);
    for (size_t i = 0; i < kLiveSlots; ++i) {
        if (liveUsed[i].load()) continue;
        std::memcpy(livePaths[i], path.c_str(), path.size() + 1);
        // Set after the copy, so that a handler seeing the flag also sees the whole path.
        liveUsed[i].store(true);
        return static_cast<int>(i);
    }
    return -1;
}

// Forgets the file when it goes out of scope: it is moved into place or removed by then.
struct TrackedTemporary {
    // -1 when there is no file or no slot was free; the destructor then leaves the table alone.
    int slot = -1;
    ~TrackedTemporary()
    {
        if (slot >= 0) liveUsed[slot].store(false);
    }
};

// Code 0 gives an empty string, so a message without a known cause simply ends after the path.
std::string Reason(int code)
{
    return code ? std::string(": ") + std::strerror(code) : std::string();
}

std::string SystemReason(DWORD code)
{
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    std::string reason(text);
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied", to fit inside a longer message.
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return ": " + (reason.empty() ? "system error " + std::to_string(code) : reason);
}

// "out/a.pak" gives "out", "/a.pak" gives "/", and a bare "a.pak" gives ".".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : (slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

// A new file `<path>.XXXXXX` (six letters or digits), opened exclusively; -1 with errno set.
int CreateUnique(const std::string& path, std::string& made)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mutex mutex;
    static std::mt19937_64 generator(std::random_device{}() ^ GetTickCount64() ^ GetCurrentProcessId());
    for (int attempt = 0; attempt < 100; ++attempt) {
        made = path + ".";
        {
            std::lock_guard<std::mutex> guard(mutex);
            // The array holds 62 characters and a closing zero, which the subtraction keeps out of
            // the names.
            for (int i = 0; i < 6; ++i) made += letters[generator() % (sizeof letters - 1)];
        }
        const int descriptor =
            _open(made.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        // Only a name already taken is worth another try; other errors, such as a missing folder,
        // would come back each time.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// Makes the temporary file beside `path` and tracks it; -1 with error set.
int CreateBeside(const std::string& path, std::string& temporary, std::string& error, TrackedTemporary& tracked)
{
    const int descriptor = CreateUnique(path, temporary);
    if (descriptor < 0) {
        error = "cannot create " + path + ".XXXXXX" + Reason(errno);
        return -1;
    }
    // Entered only once the exclusive creation succeeded, so the handler never gets the name of a
    // file made by someone else.
    tracked.slot = TrackTemporary(temporary);
    return descriptor;
}

// The complete temporary file takes the place of `path`; removed when it cannot.
bool MoveIntoPlace(const std::string& temporary, const std::string& path, std::string& error)
{
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // The system's reason is read before the deletion, which could replace it.
        error = "cannot rename " + temporary + " to " + path + SystemReason(GetLastError());
        DeleteFileA(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool WriteFileReplacingByName(const std::string& path, const std::function<bool(const std::string& temporary)>& fill,
                              std::string& error)
{
    std::string temporary;
    TrackedTemporary tracked;
    const int descriptor = CreateBeside(path, temporary, error, tracked);
    if (descriptor < 0) return false;
    // The file stays behind empty and holds the name, while fill can open it without meeting this
    // handle.
    _close(descriptor);
    if (!fill(temporary)) {
        error = "cannot write " + path;
        DeleteFileA(temporary.c_str());
        return false;
    }
    return MoveIntoPlace(temporary, path, error);
}

bool WriteFileReplacing(const std::string& path, const std::function<bool(FILE*)>& fill, std::string& error)
{
    std::string temporary;
    TrackedTemporary tracked;
    const int descriptor = CreateBeside(path, temporary, error, tracked);
    if (descriptor < 0) return false;
    FILE* file = _fdopen(descriptor, "wb");
    if (!file) {
        error = "cannot write " + temporary + Reason(errno);
        // The descriptor must be closed here because no stream took it over; after a successful
        // _fdopen, fclose closes it.
        _close(descriptor);
        DeleteFileA(temporary.c_str());
        return false;
    }
    // Cleared so that an old error is not reported when fill fails without setting one.
    errno = 0;
    // The order matters: fflush hands the stream's buffer to the system, and only then can _commit
    // force it to the disk. The first failure skips the rest.
    bool ok = fill(file) && std::fflush(file) == 0 && _commit(descriptor) == 0;
    int writeErrno = errno;
    errno = 0;
    // Closed after success and failure alike, as Windows refuses to move or delete the file while
    // this handle is open. An error from the writing takes precedence over one from closing.
    if (std::fclose(file) != 0) {
        ok = false;
        if (!writeErrno) writeErrno = errno;
    }
    if (!ok) {
        error = "cannot write " + path + Reason(writeErrno);
        DeleteFileA(temporary.c_str());
        return false;
    }
    return MoveIntoPlace(temporary, path, error);
}

bool WriteBytesReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // An empty vector counts as success and gives an empty file, since 0 bytes written equals its
    // size.
    return WriteFileReplacing(
        path, [&](FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); }, error);
}

bool CheckReplaceable(const std::string& path, std::string& error, uint64_t expectedBytes)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // A path that does not exist yet yields INVALID_FILE_ATTRIBUTES, which has the directory bit
    // set, so it must be ruled out first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = "cannot write " + path + Reason(EISDIR);
        return false;
    }
    std::string probe;
    const int descriptor = CreateUnique(path, probe);
    if (descriptor < 0) {
        error = "cannot write into " + FolderOf(path) + Reason(errno);
        return false;
    }
    _close(descriptor);
    DeleteFileA(probe.c_str());
    ULARGE_INTEGER available;
    // A failed query does not fail the check. The figures in the message are rounded down: 1536
    // bytes show as 1 KiB.
    if (expectedBytes > 0 && GetDiskFreeSpaceExA(FolderOf(path).c_str(), &available, nullptr, nullptr) &&
        available.QuadPart < expectedBytes) {
        error = "cannot write " + path + Reason(ENOSPC) + " (" + std::to_string(expectedBytes / 1024) +
            " KiB needed, " + std::to_string(available.QuadPart / 1024) + " KiB free)";
        return false;
    }
    return true;
}
