// Temporary files: a new, uniquely named file in the system's temporary directory, private to the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The system's temporary directory: $TMPDIR when it names a directory, otherwise /tmp. No trailing slash.
std::string TemporaryDirectory();

// One temporary file. Create makes it exclusively (never an existing file, never through a link)
// with mode 0600 and keeps it open for writing; the destructor deletes whatever is still there,
// and so does a hang-up, broken-pipe or quit signal that ends the process.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // A new empty file named <directory>/<prefix>XXXXXX. An empty directory means TemporaryDirectory().
    // False with errorText set when no file could be made; a file made earlier is deleted first.
    bool Create(const char* prefix, const std::string& directory = std::string());

    // Writes all bytes at the end of the open file. False (errorText set) when the file is not open or the disk refuses.
    bool Write(const void* data, size_t size);

    // Overwrites bytes already written, at offset from the start of the file.
    bool WriteAt(uint64_t offset, const void* data, size_t size);

    // Closes the file and keeps it on disk. False (errorText set) when the last bytes could not be stored.
    bool Close();

    // Closes the file, makes it readable by all (0644) and renames it to finalPath, which it replaces.
    // The file is then no longer temporary. False with errorText set on failure; the file stays temporary.
    bool Keep(const std::string& finalPath);

    // Closes and deletes the file. Nothing when there is none; safe to call again.
    void Remove();

    const std::string& Path() const { return path; }
    bool Exists() const { return !path.empty(); }

    std::string errorText;

private:
    std::string path;
    int descriptor = -1;
    uint64_t length = 0;  // where Write appends
    int liveSlot = -1;    // in the list the ending signals clean up
};

}  // namespace platform
