// ReplaceFile: temporary file beside the target, flushed to the disk, then renamed over it.
#include "storage/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The temporary files being written, for a signal that ends the process before they are renamed or removed:
// an interrupt, a termination request, the terminal going away, a quit key, a closed output pipe. The handler is
// there only while a file is being written, and only for the signals the program leaves at their default (one
// that handles a signal itself ends in its own time and removes its files).
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};
constexpr size_t kLiveSlots = 8;
constexpr size_t kLivePathSize = 4096;
char livePaths[kLiveSlots][kLivePathSize];
std::atomic<bool> liveUsed[kLiveSlots];
std::mutex liveMutex;  // guards the slots' taking and the handlers' coming and going
size_t liveCount = 0;  // files tracked
bool ours[NSIG] = {};  // the signals whose handler is ours

extern "C" void RemoveTemporariesAndEnd(int number)
{
    for (size_t i = 0; i < kLiveSlots; ++i) {
        if (liveUsed[i].load()) ::unlink(livePaths[i]);  // async-signal-safe
    }
    std::signal(number, SIG_DFL);
    std::raise(number);  // delivered once this handler returns: the signal's own ending
}

// With the ending signals blocked: takes a slot for the file (-1 when none is free) and, for the first file,
// installs the handler.
int TrackTemporary(const std::string& path)
{
    if (path.size() >= kLivePathSize) return -1;
    std::lock_guard<std::mutex> guard(liveMutex);
    for (size_t i = 0; i < kLiveSlots; ++i) {
        if (liveUsed[i].load()) continue;
        std::memcpy(livePaths[i], path.c_str(), path.size() + 1);
        liveUsed[i].store(true);
        if (liveCount++ == 0) {
            for (int number : kEndingSignals) {
                struct sigaction current { };
                if (sigaction(number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) ||
                    current.sa_handler != SIG_DFL)
                    continue;
                struct sigaction handler { };
                handler.sa_handler = RemoveTemporariesAndEnd;
                sigemptyset(&handler.sa_mask);
                for (int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
                ours[number] = sigaction(number, &handler, nullptr) == 0;
            }
        }
        return static_cast<int>(i);
    }
    return -1;
}

// Frees the slot; after the last file, the signals go back to their default where the handler is still ours.
void ForgetTemporary(int slot)
{
    std::lock_guard<std::mutex> guard(liveMutex);
    liveUsed[slot].store(false);
    if (--liveCount > 0) return;
    for (int number : kEndingSignals) {
        struct sigaction current { };
        if (ours[number] && sigaction(number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == RemoveTemporariesAndEnd)
            std::signal(number, SIG_DFL);
        ours[number] = false;
    }
}

// Forgets the file when it goes out of scope: it is renamed into place or removed by then.
struct TrackedTemporary {
    int slot = -1;
    ~TrackedTemporary()
    {
        if (slot >= 0) ForgetTemporary(slot);
    }
};

std::string Reason(int code)
{
    return code ? std::string(": ") + std::strerror(code) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Makes the temporary file beside `path`, with the permissions a plain new file would get, and tracks it for the
// ending signals; -1 with error set.
int CreateBeside(const std::string& path, std::string& temporary, std::string& error, TrackedTemporary& tracked)
{
    temporary = path + ".XXXXXX";
    // No ending signal comes between the file's making and its tracking.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int number : kEndingSignals) sigaddset(&ending, number);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int descriptor = mkstemp(&temporary[0]);
    const int made = errno;
    if (descriptor >= 0) tracked.slot = TrackTemporary(temporary);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = made;
    if (descriptor < 0) {
        error = "cannot create " + temporary + Reason(errno);
        return -1;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    return descriptor;
}

// The complete temporary file takes the place of `path`; removed when it cannot.
bool MoveIntoPlace(const std::string& temporary, const std::string& path, std::string& error)
{
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + Reason(errno);
        std::remove(temporary.c_str());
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
    close(descriptor);
    if (!fill(temporary)) {
        error = "cannot write " + path;
        std::remove(temporary.c_str());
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
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        error = "cannot write " + temporary + Reason(errno);
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    errno = 0;
    bool ok = fill(file) && std::fflush(file) == 0 && fsync(descriptor) == 0;
    int writeErrno = errno;
    errno = 0;
    if (std::fclose(file) != 0) {
        ok = false;
        if (!writeErrno) writeErrno = errno;
    }
    if (!ok) {
        error = "cannot write " + path + Reason(writeErrno);
        std::remove(temporary.c_str());
        return false;
    }
    return MoveIntoPlace(temporary, path, error);
}

bool WriteBytesReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    return WriteFileReplacing(
        path, [&](FILE* file) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); }, error);
}

bool CheckReplaceable(const std::string& path, std::string& error, uint64_t expectedBytes)
{
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error = "cannot write " + path + Reason(EISDIR);
        return false;
    }
    std::string probe = path + ".XXXXXX";
    const int descriptor = mkstemp(&probe[0]);
    if (descriptor < 0) {
        error = "cannot write into " + FolderOf(path) + Reason(errno);
        return false;
    }
    close(descriptor);
    std::remove(probe.c_str());
    struct statvfs room;
    if (expectedBytes > 0 && statvfs(FolderOf(path).c_str(), &room) == 0 &&
        uint64_t(room.f_bavail) * room.f_frsize < expectedBytes) {
        error = "cannot write " + path + Reason(ENOSPC) + " (" + std::to_string(expectedBytes / 1024) +
            " KiB needed, " + std::to_string(uint64_t(room.f_bavail) * room.f_frsize / 1024) + " KiB free)";
        return false;
    }
    return true;
}
