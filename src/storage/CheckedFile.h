// CheckedFile: a buffered stdio stream that remembers its name and mode and keeps the last failure's message.
#pragma once

#include <cstdint>
#include <cstdio>

enum class FileMode : int32_t {
    Read = 0,    // existing file, read only
    Create = 1,  // create or truncate, read and write
    Update = 2,  // existing file, read and write
};

class CheckedFile {
public:
    CheckedFile();
    CheckedFile(const char* name, FileMode mode);
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    bool Open();
    bool Open(const char* name, FileMode mode);
    bool Close();
    bool Flush();  // also commits written data to the disk
    bool IsOpen() const { return state == 1; }

    int64_t Size();                    // 0 on a closed object
    bool Seek(int64_t position);       // absolute; negative is refused
    bool SeekFromEnd(int64_t offset);  // offset <= 0

    int32_t Read(void* buffer, size_t count);  // 1 when the whole block was read
    bool ReadByte(uint8_t& out);
    bool ReadUInt16(uint16_t& out);
    bool ReadUInt32(uint32_t& out);
    bool ReadRaw16(void* out);
    bool ReadRaw32(void* out);
    // Fills buffer[256] with a zero-terminated text. False (buffer still terminated) when the
    // file ends inside the text or 256 bytes pass without a zero byte.
    bool ReadString(char* buffer);

    bool WriteString(const char* text);
    bool WriteUInt32(uint32_t value);

    const char* GetErrorText() const { return errorText; }
    const char* GetName() const { return name; }
    // The system's error number for the last failed open (0 when it is unknown).
    int GetOpenErrno() const { return openErrno; }

private:
    bool RequireOpen();
    void SetError(const char* format);  // format holds at most one %s, replaced by name
    bool ReadLittleEndian(uint32_t& out, int count);

    FILE* file = nullptr;
    int32_t mode = 0;
    int32_t state = -1;  // -1 closed, 1 open
    char name[256] = {};
    char errorText[256] = {};
    bool nameTooLong = false;  // a cut name must never open another file
    bool written = false;      // data written since the last commit
    int openErrno = 0;
};
