// ReplaceFile: temporary file beside the target, flushed to the disk, then renamed over it.
#include "storage/ReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool WriteFileReplacing(const std::string& path, const std::function<bool(FILE*)>& fill, std::string& error)
{
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const mode_t mask = umask(0);   // the permissions a plain new file would get
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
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
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
