// Temporary files over mkstemp: unique names, exclusive creation, mode 0600.
#include "platform/TempFile.h"

#include "platform/LiveFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// The files of live TempFile objects, for a signal that ends the process without running any
// destructor: the terminal going away, a closed output pipe, a quit key. (Interrupt and terminate
// requests are left to the program, which shuts down by itself and removes its files.)
constexpr int kEndingSignals[] = {SIGHUP, SIGPIPE, SIGQUIT};
LiveFiles live;

extern "C" void RemoveLiveFilesAndEnd(int number)
{
    live.RemoveAll([](const char* path) { ::unlink(path); });  // async-signal-safe
    std::signal(number, SIG_DFL);
    std::raise(number);  // delivered once this handler returns: the signal's own ending
}

// A library that ends the process with exit() (Xlib does when the connection to the display is lost) leaves the
// run's objects, which live on the stack of their host, undestroyed: their files go here.
extern "C" void RemoveLiveFilesAtExit()
{
    live.RemoveAll([](const char* path) { ::unlink(path); });
}

// Installs the handler for the ending signals nobody else handles, and the one for exit(); once.
void WatchEndingSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(RemoveLiveFilesAtExit);
        for (int number : kEndingSignals) {
            struct sigaction current { };
            if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
                struct sigaction handler { };
                handler.sa_handler = RemoveLiveFilesAndEnd;
                sigemptyset(&handler.sa_mask);
                sigaction(number, &handler, nullptr);
            }
        }
    });
}

int TrackLiveFile(const std::string& path)
{
    WatchEndingSignals();
    return live.Track(path);
}

void ForgetLiveFile(int slot)
{
    live.Forget(slot);
}

}  // namespace

std::string TemporaryDirectory()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    std::string directory = fromEnvironment != nullptr ? fromEnvironment : "";
    struct stat info;
    if (directory.empty() || stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) directory = "/tmp";
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
}

TempFile::~TempFile()
{
    Remove();
}

bool TempFile::Create(const char* prefix, const std::string& directory)
{
    Remove();
    std::string pattern = (directory.empty() ? TemporaryDirectory() : directory) + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0) {
        errorText = std::string("cannot create a temporary file in ") + pattern.substr(0, pattern.rfind('/')) + ": " +
            std::strerror(errno);
        return false;
    }
    descriptor = fd;
    length = 0;
    path = name.data();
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
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t written = ::pwrite(descriptor, bytes, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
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
    int result = ::close(descriptor);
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
    if (::chmod(path.c_str(), 0644) != 0 || std::rename(path.c_str(), finalPath.c_str()) != 0) {
        errorText = finalPath + ": " + std::strerror(errno);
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
        ::close(descriptor);
        descriptor = -1;
    }
    if (!path.empty()) {
        ::unlink(path.c_str());
        ForgetLiveFile(liveSlot);
        liveSlot = -1;
        path.clear();
    }
}

}  // namespace platform
