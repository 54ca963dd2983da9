// ReplaceFile: temporary file beside the target, flushed to the disk, then renamed over it.
#include "storage/ReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

std::string Reason(int code)
{
    return code ? std::string(": ") + std::strerror(code) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Makes the temporary file beside `path`, with the permissions a plain new file would get; -1 with error set.
int CreateBeside(const std::string& path, std::string& temporary, std::string& error)
{
    temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(&temporary[0]);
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
    const int descriptor = CreateBeside(path, temporary, error);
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
    const int descriptor = CreateBeside(path, temporary, error);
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
