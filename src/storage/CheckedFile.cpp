// CheckedFile: checked stdio access with the failure message of the last operation.
#include "storage/CheckedFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Indexed by the mode value. "w+b" empties an existing file, while "r+b" needs the file to exist.
const char* const kOpenModes[] = {"rb", "w+b", "r+b"};  // Read, Create, Update

}  // namespace

CheckedFile::CheckedFile() = default;

// Only stores the name and mode; nothing is opened until Open() is called.
CheckedFile::CheckedFile(const char* fileName, FileMode fileMode)
{
    mode = static_cast<int32_t>(fileMode);
    const size_t length = fileName ? std::strlen(fileName) : 0;
    nameTooLong = length > sizeof(name) - 1;
    if (fileName) std::strncpy(name, fileName, sizeof(name) - 1);
}

CheckedFile::~CheckedFile()
{
    // The result is lost here, so a caller who must know whether closing succeeded calls Close
    // first.
    Close();
}

void CheckedFile::SetError(const char* format)
{
    // The name is an argument, never part of the format.
    std::snprintf(errorText, sizeof(errorText), format, name);
}

// Sets the message on failure, so callers clear errorText before this call, not after it.
bool CheckedFile::RequireOpen()
{
    if (state == 1 && file) return true;
    SetError("%s is not opened");
    return false;
}

bool CheckedFile::Open()
{
    errorText[0] = '\0';
    if (state == 1) {
        SetError("%s is already open");
        return false;
    }
    if (mode < 0 || mode > 2) {
        SetError("Incorrect file ACCESS mode..");
        return false;
    }
    errno = 0;
    // A name that was cut to fit could match some other file, so it is never tried and counts as a
    // failed open with ENAMETOOLONG.
    file = nameTooLong ? nullptr : std::fopen(name, kOpenModes[mode]);
    if (!file) {
        openErrno = nameTooLong ? ENAMETOOLONG : errno;
        SetError("Cannot open %s");
        return false;
    }
    state = 1;
    written = false;
    return true;
}

bool CheckedFile::Open(const char* fileName, FileMode fileMode)
{
    // Closing first ensures that the Open() at the end does not refuse with "already open".
    Close();
    errorText[0] = '\0';
    const size_t length = fileName ? std::strlen(fileName) : 0;
    nameTooLong = length > sizeof(name) - 1;
    // strncpy writes no terminator when the name fills the space it is given; the cleared last
    // byte supplies it.
    std::memset(name, 0, sizeof(name));
    if (fileName) std::strncpy(name, fileName, sizeof(name) - 1);
    mode = static_cast<int32_t>(fileMode);
    state = -1;
    return Open();
}

bool CheckedFile::Close()
{
    errorText[0] = '\0';
    // Closing a file that is not open counts as success, so Close can be called repeatedly.
    if (state != 1 || !file) {
        state = -1;
        file = nullptr;
        return true;
    }
    const bool ok = std::fclose(file) == 0;
    // Dropped even when fclose failed, since the stream may not be used after fclose either way.
    file = nullptr;
    state = -1;
    if (!ok) SetError("Error while closing %s");
    return ok;
}

bool CheckedFile::Flush()
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    // fflush must come before fsync: it hands the stdio buffer to the system, and fsync can commit
    // only what the system already has.
    if (std::fflush(file) != 0) return false;
    if (written) {  // commit what was written through to the disk
        written = false;
        if (fsync(fileno(file)) != 0) return false;
    }
    return true;
}

int64_t CheckedFile::Size()
{
    errorText[0] = '\0';
    if (!RequireOpen()) return 0;
    // The position is remembered and restored, so asking for the size does not disturb reading or
    // writing.
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(file);
    fseeko(file, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}

bool CheckedFile::Seek(int64_t position)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    if (position < 0) {
        SetError("Can't reach that position");
        return false;
    }
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool CheckedFile::SeekFromEnd(int64_t offset)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    // Offsets are zero or negative: -4 in a file of 100 bytes leads to position 96.
    if (offset > 0) {
        SetError("Can't reach that position");
        return false;
    }
    return fseeko(file, static_cast<off_t>(offset), SEEK_END) == 0;
}

int32_t CheckedFile::Read(void* buffer, size_t count)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return 0;
    // fread returns 0 for an empty item, which would look like a failure.
    if (count == 0) return 1;
    // The block is read as one item, so the result is 1 or 0, not a byte count: asking for 10
    // bytes with 6 left gives 0.
    return std::fread(buffer, count, 1, file) == 1 ? 1 : 0;
}

// count is at most 4. The bytes 34 12 (hex) give 0x34 | 0x12 << 8 = 0x1234. out is written only
// when every byte was there.
bool CheckedFile::ReadLittleEndian(uint32_t& out, int count)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {  // one byte at a time, the first one least significant
        const int c = std::fgetc(file);
        if (c == EOF) {
            SetError("End of file found");
            return false;
        }
        value |= static_cast<uint32_t>(c) << (8 * i);
    }
    out = value;
    return true;
}

bool CheckedFile::ReadByte(uint8_t& out)
{
    uint32_t value;
    if (!ReadLittleEndian(value, 1)) return false;
    out = static_cast<uint8_t>(value);
    return true;
}

bool CheckedFile::ReadUInt16(uint16_t& out)
{
    uint32_t value;
    if (!ReadLittleEndian(value, 2)) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

bool CheckedFile::ReadUInt32(uint32_t& out)
{
    return ReadLittleEndian(out, 4);
}

// Copies the two bytes in file order, so unlike ReadUInt16 the value they form depends on the
// machine's byte order.
bool CheckedFile::ReadRaw16(void* out)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    return std::fread(out, 2, 1, file) == 1;
}

bool CheckedFile::ReadRaw32(void* out)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    return std::fread(out, 4, 1, file) == 1;
}

bool CheckedFile::ReadString(char* buffer)
{
    errorText[0] = '\0';
    // buffer must hold 256 bytes. It is cleared before the open check, so a caller sees an empty
    // string when the file is not open.
    std::memset(buffer, 0, 256);
    if (!RequireOpen()) return false;
    for (int i = 0; i < 256; ++i) {
        const int c = std::fgetc(file);
        if (c == EOF) {
            SetError("End of file found");
            return false;
        }
        if (c == 0) return true;
        // The byte at index 255 is read but not stored, which keeps the final zero in place.
        if (i < 255) buffer[i] = static_cast<char>(c);
    }
    SetError("Text without end in %s");  // 256 bytes and no zero byte: kept cut to 255 characters
    return false;
}

bool CheckedFile::WriteString(const char* text)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    // The + 1 writes the terminating zero that ReadString stops at: "abc" takes 4 bytes.
    std::fwrite(text, 1, std::strlen(text) + 1, file);
    written = true;
    return true;
}

bool CheckedFile::WriteUInt32(uint32_t value)
{
    errorText[0] = '\0';
    if (!RequireOpen()) return false;
    // Lowest byte first, as ReadUInt32 expects: 0x12345678 is stored as 78 56 34 12 on any
    // machine.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
    // Makes the next Flush commit to the disk as well.
    written = true;
    return true;
}
