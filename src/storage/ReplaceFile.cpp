// ReplaceFile: temporary file beside the target, flushed to the disk, then renamed over it.
#include "storage/ReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes the temporary file beside `path`, with the permissions a plain new file would get; -1 with error set.
int CreateBeside(const std::string& path, std::string& temporary, std::string& error)
{
    temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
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
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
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
    if (descriptor < 0)
        return false;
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
    if (descriptor < 0)
        return false;
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    errno = 0;
    bool ok = fill(file) && std::fflush(file) == 0 && fsync(descriptor) == 0;
    const int writeErrno = errno;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        error = "cannot write " + path + (writeErrno ? std::string(": ") + std::strerror(writeErrno) : std::string());
        std::remove(temporary.c_str());
        return false;
    }
    return MoveIntoPlace(temporary, path, error);
}
