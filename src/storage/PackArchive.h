// PackArchive: reads the "TPK2" asset archive (zlib entries, directory at the end), loose files first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/CheckedFile.h"

enum class PackResult : int32_t {
    Ok = 1,
    Failed = 0,             // inflating failed
    OpenFailed = -2,        // the archive file cannot be opened
    BadSignature = -6,      // the file does not begin with "TPK2"
    NotOpen = -7,           // no archive state, or its file is closed
    BadIndex = -8,          // entry index outside the directory
    BadDirectory = -9,      // the directory does not fit the file
    Cancelled = -10,        // the progress callback asked to stop
};

// One directory record, in file order.
struct PackDirectoryEntry {
    uint32_t offset = 0;
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    char name[256] = {};
    char extraText[256] = {};
};

struct PackEntryInfo {
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    char name[256] = {};
    char extraText[256] = {};
};

// Called with (bytes produced so far, unpackedSize, user value); false stops the inflating.
using PackProgress = bool (*)(uint32_t produced, uint32_t total, void* user);

class PackArchive {
public:
    PackArchive();
    ~PackArchive();
    PackArchive(const PackArchive&) = delete;
    PackArchive& operator=(const PackArchive&) = delete;

    // Opens read only (nothing here ever writes an archive); a file name that differs only in
    // letter case is found too.
    PackResult Open(const char* path);
    PackResult Open(const char* path, FileMode mode);
    PackResult Close();

    // Loose file "a\b\c" read as ./a/b/c first, then the archive entry. Null when missing
    // (size 0) or unreadable. The caller owns the buffer.
    std::unique_ptr<uint8_t[]> ReadFile(const char* name, uint32_t& size);
    // The archive entry only; size is left untouched when the name is not in the directory.
    std::unique_ptr<uint8_t[]> ReadEntry(const char* name, uint32_t& size, PackProgress progress = nullptr,
                                         void* user = nullptr);
    std::unique_ptr<uint8_t[]> ReadEntryAt(int32_t index, uint32_t& size, PackProgress progress = nullptr,
                                           void* user = nullptr);

    int32_t FindEntry(const char* name) const;   // -1 when missing; ASCII letters fold case
    PackResult GetEntryInfo(int32_t index, PackEntryInfo& info) const;
    int32_t EntryCount() const;

private:
    struct State {
        CheckedFile file;
        std::vector<PackDirectoryEntry> directory;
        uint32_t directoryOffset = 0;
    };

    PackResult ReadDirectory(State& state);

    std::unique_ptr<State> state;
};

// True when two entry names are equal once the ASCII letters A-Z are folded to a-z.
bool SameEntryName(const char* a, const char* b);

// The loose-file path for an entry name: backslashes become '/'. False for a name that is empty,
// absolute (leading slash or drive letter) or has a ".." component.
bool LooseFilePath(const char* name, char (&path)[256]);
