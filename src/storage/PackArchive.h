// PackArchive: reads the "TPK2" asset archive (zlib entries, directory at the end), loose files first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/CheckedFile.h"

enum class PackResult : int32_t {
    Ok = 1,
    Failed = 0,         // inflating failed
    OpenFailed = -2,    // the archive file cannot be opened
    BadSignature = -6,  // the file does not begin with "TPK2"
    NotOpen = -7,       // no archive state, or its file is closed
    BadIndex = -8,      // entry index outside the directory
    BadDirectory = -9,  // the directory does not fit the file, or names an entry with no name
    Cancelled = -10,    // the progress callback asked to stop
    NoMemory = -11,     // not enough memory to hold the directory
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
    // No asset, packed or loose, is read into memory beyond this size: a claim above it is refused
    // before anything is allocated.
    static constexpr uint32_t kMaxAssetBytes = 256u << 20;

    PackArchive();
    ~PackArchive();
    PackArchive(const PackArchive&) = delete;
    PackArchive& operator=(const PackArchive&) = delete;

    // Opens read only (nothing here ever writes an archive); a file name that differs only in
    // letter case is found too, and a relative path is taken from the data folder when one is set
    // (DataFolder.h). The directory takes memory in proportion to its bytes in the file.
    PackResult Open(const char* path);
    PackResult Open(const char* path, FileMode mode);
    PackResult Close();

    // Loose file "a\b\c" read as ./a/b/c first, then as a/b/c below the data folder when one is
    // set, then the archive entry. Null when missing
    // (size 0) or unreadable, too large or damaged (size 0, GetErrorText says why). The caller owns
    // the buffer.
    std::unique_ptr<uint8_t[]> ReadFile(const char* name, uint32_t& size);
    // The archive entry only; size is left untouched when the name is not in the directory.
    std::unique_ptr<uint8_t[]> ReadEntry(const char* name, uint32_t& size, PackProgress progress = nullptr,
                                         void* user = nullptr);
    std::unique_ptr<uint8_t[]> ReadEntryAt(int32_t index, uint32_t& size, PackProgress progress = nullptr,
                                           void* user = nullptr);

    // An entry reads when zlib reports no error and every byte of it comes out. With this set, its stream must
    // also end with the checksum of those bytes (a check of the archive: a stream cut just before its checksum
    // otherwise passes unchecked).
    void RequireStreamEnd(bool require) { requireStreamEnd = require; }

    int32_t FindEntry(const char* name) const;  // -1 when missing; ASCII letters fold case
    PackResult GetEntryInfo(int32_t index, PackEntryInfo& info) const;
    int32_t EntryCount() const;

    // Why the last Open, ReadFile or ReadEntry failed; empty after a success.
    const char* GetErrorText() const { return errorText; }

private:
    // One directory record, in file order. Its two texts sit in State::texts at textAt: the name,
    // a zero byte, the extra text, a zero byte.
    struct DirectoryRecord {
        uint32_t offset;
        uint32_t packedSize;
        uint32_t unpackedSize;
        uint32_t textAt;
        uint8_t nameLength;
    };
    struct State {
        CheckedFile file;
        std::vector<DirectoryRecord> directory;
        std::vector<char> texts;
        uint32_t directoryOffset = 0;
        const char* Name(const DirectoryRecord& record) const { return texts.data() + record.textAt; }
        const char* ExtraText(const DirectoryRecord& record) const { return Name(record) + record.nameLength + 1; }
    };

    PackResult OpenState(const char* path, FileMode mode);
    PackResult ReadDirectory(State& state);
    // A regular file at `path` that opens sets `found`; its bytes, or null when it is too large or unreadable.
    std::unique_ptr<uint8_t[]> ReadLooseFile(const std::string& path, uint32_t& size, bool& found);
    void SetError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::unique_ptr<State> state;
    char errorText[512] = {};
    bool requireStreamEnd = false;
};

// The path itself when it exists; otherwise the first entry of its folder (in byte order) whose
// name differs from the last component only in ASCII letter case; otherwise the path unchanged.
std::string ResolveLetterCase(const char* path);

// True when two entry names are equal once the ASCII letters A-Z are folded to a-z.
bool SameEntryName(const char* a, const char* b);

// The loose-file path for an entry name: backslashes become '/'. False for a name that is empty,
// absolute (leading slash or drive letter) or has a ".." component.
bool LooseFilePath(const char* name, char (&path)[256]);
