// PackArchive: opens a "TPK2" archive, checks its directory against the file, inflates entries.
#include "storage/PackArchive.h"

#include "storage/DataFolder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// The progress callback is asked once per zlib call, so this size also sets how often a reader can
// cancel.
constexpr uint32_t kSliceSize = 2048;                   // input handed to zlib per call
constexpr uint32_t kMinEntryBytes = 2 + 4 + 4 + 1 + 4;  // a one-letter name, an empty text, three numbers
// ReadDirectory uses this to refuse an unpacked size that the packed bytes could never produce.
constexpr uint64_t kMaxDeflateRatio = 1032;             // deflate cannot expand more than this

// Bytes outside A-Z come back unchanged, whatever the locale, so accented letters must match
// exactly.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Only the last component is searched for. The folder part must already exist as spelled,
// otherwise opendir fails and the path comes back unchanged.
std::string ResolveLetterCase(const char* path)
{
    struct stat info;
    if (stat(path, &info) == 0) return path;
    const std::string whole(path);
    const size_t slash = whole.rfind('/');
    // The slash stays with the folder, so "a/B.pak" splits into "a/" and "B.pak", "/x" searches
    // "/", and the result is joined again without adding a separator.
    const std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? whole : whole.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return path;
    std::string best;
    while (const dirent* item = readdir(dir)) {
        // readdir gives no fixed order, so the smallest matching name is kept; two files differing
        // only in case then resolve the same way on each run.
        if (SameEntryName(item->d_name, base.c_str()) && (best.empty() || best > item->d_name)) best = item->d_name;
    }
    closedir(dir);
    if (best.empty()) return path;
    return slash == std::string::npos ? best : folder + best;
}

namespace {

// Inflates one zlib stream. Ok only when zlib reports no error and exactly `out` is filled; with requireEnd, only
// when the stream also ends with its checksum, which zlib compares (`unended` tells it was missing).
PackResult Inflate(const uint8_t* packed, uint32_t packedSize, uint8_t* out, uint32_t unpackedSize,
                   PackProgress progress, void* user, bool requireEnd, bool& unended, std::string& zlibMessage)
{
    unended = false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return PackResult::Failed;
    stream.next_in = const_cast<Bytef*>(packed);
    stream.next_out = out;
    // The output room is set once to the full unpacked size. zlib lowers it as it writes, so a
    // stream holding more than the directory claims cannot run past the buffer.
    stream.avail_out = unpackedSize;
    PackResult result = PackResult::Ok;
    int code = Z_OK;
    for (;;) {
        const uint32_t consumed = static_cast<uint32_t>(stream.total_in);
        const uint32_t produced = static_cast<uint32_t>(stream.total_out);
        // The slice is measured from what zlib has really consumed, so bytes it left over are
        // offered again. When each slice is used up, 5000 packed bytes go in as 2048, 2048 and
        // 904.
        stream.avail_in = std::min(kSliceSize, packedSize - consumed);
        code = inflate(&stream, Z_SYNC_FLUSH);
        // The callback is asked before the zlib code is looked at, so a cancel on the last slice
        // wins over both success and damage.
        if (progress && !progress(static_cast<uint32_t>(stream.total_out), unpackedSize, user)) {
            result = PackResult::Cancelled;
            break;
        }
        // zlib's errors are negative. An entry with no packed bytes ends here on the first round
        // with Z_BUF_ERROR and therefore fails, even if it claims zero unpacked bytes.
        if (code == Z_STREAM_END || code < 0 || stream.total_in >= packedSize) break;
        // Some codes are neither an end nor negative, such as a request for a preset dictionary;
        // without this test they would repeat forever.
        if (stream.total_in == consumed && stream.total_out == produced) break;  // no progress: the stream cannot go on
    }
    if (result == PackResult::Ok) {
        // A stream cut just before its checksum yields all its bytes and stops with Z_OK: unended
        // becomes true, and the result is still Ok unless requireEnd is set. After a success the
        // callback gets one last call, whose answer is ignored.
        unended = code >= 0 && code != Z_STREAM_END;
        if (code < 0 && stream.msg) zlibMessage = stream.msg;  // "incorrect data check", "invalid block type", ...
        if (code < 0 || stream.total_out != unpackedSize || (requireEnd && unended))
            result = PackResult::Failed;
        else if (progress)
            progress(static_cast<uint32_t>(stream.total_out), unpackedSize, user);
    }
    // Cancelled and failed runs come through here too, which frees zlib's state on each path after
    // inflateInit succeeded.
    inflateEnd(&stream);
    return result;
}

}  // namespace

bool SameEntryName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (FoldAscii(*a) != FoldAscii(*b)) return false;
    // The loop stops at the first zero byte in either name, so this is true only when both end
    // together: "ab" against "abc" compares zero with 'c'.
    return *a == *b;
}

bool LooseFilePath(const char* name, char (&path)[256])
{
    const size_t length = name ? std::strlen(name) : 0;
    // The longest accepted name has 255 characters, which leaves one byte for the terminator that
    // the copy below includes.
    if (length == 0 || length >= sizeof(path)) return false;
    for (size_t i = 0; i <= length; ++i) path[i] = name[i] == '\\' ? '/' : name[i];
    // This looks at the converted path, so a leading backslash is refused as well.
    if (path[0] == '/' || (length >= 2 && path[1] == ':')) return false;  // absolute, or a drive letter
    // Whole components are compared, so "a/../b" is refused while "a..b" passes.
    for (const char* part = path; *part;) {
        const char* end = std::strchr(part, '/');
        const size_t size = end ? static_cast<size_t>(end - part) : std::strlen(part);
        if (size == 2 && part[0] == '.' && part[1] == '.') return false;  // climbs out of the working directory
        if (!end) break;
        part = end + 1;
    }
    return true;
}

PackArchive::PackArchive() = default;

PackArchive::~PackArchive()
{
    Close();
}

// A message longer than 511 characters is cut and still terminated. The buffer is part of the
// object, so reporting a lack of memory needs no allocation here.
void PackArchive::SetError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(errorText, sizeof(errorText), format, arguments);
    va_end(arguments);
}

PackResult PackArchive::Open(const char* path)
{
    return Open(path, FileMode::Read);
}

PackResult PackArchive::Open(const char* path, FileMode mode)
{
    errorText[0] = '\0';
    PackResult result;
    try {
        result = OpenState(path ? path : "", mode);
    } catch (const std::bad_alloc&) {
        result = PackResult::NoMemory;
        SetError("Not enough memory for the directory of %s", path ? path : "");
    }
    // After a failure the state object stays but is emptied: EntryCount gives 0 and ReadEntryAt
    // refuses because the file is closed. The state can be null here if allocating it threw.
    if (result != PackResult::Ok && state) {
        state->file.Close();
        state->directory = {};
        state->texts = {};
    }
    return result;
}

PackResult PackArchive::OpenState(const char* path, FileMode mode)
{
    // The previous archive is closed before the new one is tried, so a failed Open never leaves
    // the old one in use.
    if (state) Close();
    state = std::make_unique<State>();
    // The data folder is applied first, so the letter-case search runs in the folder the archive
    // will be opened from.
    const std::string found = ResolveLetterCase(InDataFolder(path).c_str());
    if (!state->file.Open(found.c_str(), mode)) {
        const int code = state->file.GetOpenErrno();
        if (code != 0)
            SetError("%s: %s", state->file.GetErrorText(), std::strerror(code));
        else
            SetError("%s", state->file.GetErrorText());
        return PackResult::OpenFailed;
    }
    char signature[256];
    // The signature is a zero-terminated text, so it takes five bytes; ReadDirectory counts on
    // that 5.
    if (!state->file.ReadString(signature) || std::strcmp(signature, "TPK2") != 0) {
        SetError("%s is not a TPK2 archive", path);
        return PackResult::BadSignature;
    }
    return ReadDirectory(*state);
}

// Memory follows the bytes actually read: nothing is reserved for what the count claims, and each
// record keeps its texts at their own length.
PackResult PackArchive::ReadDirectory(State& s)
{
    CheckedFile& file = s.file;
    const uint64_t fileSize = static_cast<uint64_t>(file.Size());
    uint32_t count = 0;
    // The message is set in advance for all the early returns below and cleared once the whole
    // directory has been read.
    SetError("The directory of %s does not fit the file", file.GetName());
    // The smallest archive has 13 bytes: 5 of signature, a 4-byte count and a 4-byte trailer. The
    // trailer holds the offset at which the count begins.
    if (fileSize < 5 + 8 || !file.SeekFromEnd(-4) || !file.ReadUInt32(s.directoryOffset))
        return PackResult::BadDirectory;
    // The count and the trailer must fit between the signature and the end of the file.
    const uint64_t trailer = fileSize - 4;
    // The sum is made in 64 bits, since an offset near UINT32_MAX would wrap and pass. In a
    // 13-byte file the trailer starts at 9, so only offset 5 fits.
    if (s.directoryOffset < 5 || uint64_t{s.directoryOffset} + 4 > trailer || !file.Seek(s.directoryOffset) ||
        !file.ReadUInt32(count))
        return PackResult::BadDirectory;
    // The check above keeps this subtraction from wrapping. With 45 bytes left for records, at
    // most 3 are accepted. The INT32_MAX limit exists because entries are addressed by int32_t
    // indexes.
    if (count > (trailer - s.directoryOffset - 4) / kMinEntryBytes || count > uint32_t{INT32_MAX})
        return PackResult::BadDirectory;
    for (uint32_t i = 0; i < count; ++i) {
        char name[256];
        char extraText[256];
        DirectoryRecord record{};
        if (!file.ReadString(name) || !file.ReadUInt32(record.packedSize) || !file.ReadUInt32(record.unpackedSize) ||
            !file.ReadString(extraText) || !file.ReadUInt32(record.offset))
            return PackResult::BadDirectory;
        // An entry's packed bytes must lie within the file, again summed in 64 bits. 100 packed
        // bytes may claim at most 101 * 1032 = 104232 unpacked.
        if (name[0] == '\0' || uint64_t{record.offset} + record.packedSize > fileSize ||
            record.unpackedSize > (uint64_t{record.packedSize} + 1) * kMaxDeflateRatio)
            return PackResult::BadDirectory;
        const size_t nameLength = std::strlen(name);
        const size_t extraLength = std::strlen(extraText);
        if (s.texts.size() + nameLength + extraLength + 2 > UINT32_MAX) return PackResult::BadDirectory;
        // The position is taken before the texts are appended. It is an offset, not a pointer,
        // because the vector may move its storage as it grows.
        record.textAt = static_cast<uint32_t>(s.texts.size());
        // ReadString delivers at most 255 characters, so the length fits in one byte.
        record.nameLength = static_cast<uint8_t>(nameLength);
        // Both zero bytes are copied too, as Name and ExtraText rely on them: a name "a" at 0 puts
        // its extra text at 2.
        s.texts.insert(s.texts.end(), name, name + nameLength + 1);
        s.texts.insert(s.texts.end(), extraText, extraText + extraLength + 1);
        s.directory.push_back(record);
    }
    errorText[0] = '\0';
    return PackResult::Ok;
}

PackResult PackArchive::Close()
{
    if (!state) return PackResult::NotOpen;
    state->file.Close();
    // Entry names handed out from the state's texts die here; buffers returned by the read methods
    // belong to their callers and live on.
    state.reset();
    return PackResult::Ok;
}

int32_t PackArchive::EntryCount() const
{
    // The cast cannot overflow, because ReadDirectory limits the count to INT32_MAX.
    return state ? static_cast<int32_t>(state->directory.size()) : 0;
}

int32_t PackArchive::FindEntry(const char* name) const
{
    if (!state || !name) return -1;
    const size_t length = std::strlen(name);
    const std::vector<DirectoryRecord>& directory = state->directory;
    // A linear scan in directory order, so the first of several equal names wins. Comparing
    // lengths first skips most text comparisons.
    for (size_t i = 0; i < directory.size(); ++i) {
        if (directory[i].nameLength == length && SameEntryName(state->Name(directory[i]), name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

PackResult PackArchive::GetEntryInfo(int32_t index, PackEntryInfo& info) const
{
    if (!state) return PackResult::NotOpen;
    // The negative test must come before the cast, which would turn -1 into a huge index. On
    // failure info is left untouched.
    if (index < 0 || static_cast<size_t>(index) >= state->directory.size()) return PackResult::BadIndex;
    const DirectoryRecord& record = state->directory[static_cast<size_t>(index)];
    info.packedSize = record.packedSize;
    info.unpackedSize = record.unpackedSize;
    std::snprintf(info.name, sizeof(info.name), "%s", state->Name(record));
    std::snprintf(info.extraText, sizeof(info.extraText), "%s", state->ExtraText(record));
    return PackResult::Ok;
}

std::unique_ptr<uint8_t[]> PackArchive::ReadEntry(const char* name, uint32_t& size, PackProgress progress, void* user)
{
    errorText[0] = '\0';
    const int32_t index = FindEntry(name);
    // A missing name gives null with an empty error text, which sets it apart from an entry that
    // is present but damaged.
    if (index < 0) return nullptr;
    return ReadEntryAt(index, size, progress, user);
}

std::unique_ptr<uint8_t[]> PackArchive::ReadEntryAt(int32_t index, uint32_t& size, PackProgress progress, void* user)
{
    errorText[0] = '\0';
    if (!state || !state->file.IsOpen() || index < 0 || static_cast<size_t>(index) >= state->directory.size())
        return nullptr;
    const DirectoryRecord& entry = state->directory[static_cast<size_t>(index)];
    const char* name = state->Name(entry);
    // Exactly 256 MiB is still accepted. The directory's ratio check alone would let a large
    // packed entry claim far more.
    if (entry.unpackedSize > kMaxAssetBytes) {  // refused before anything is allocated
        SetError("%s claims %u bytes unpacked, more than the %u MiB an asset may take", name, entry.unpackedSize,
                 kMaxAssetBytes >> 20);
        size = 0;
        return nullptr;
    }
    // At least one byte is allocated, so an empty asset returns a non-null buffer with size 0 and
    // null keeps meaning failure. The nothrow form turns a lack of memory into the null tested
    // below.
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[entry.packedSize ? entry.packedSize : 1]);
    std::unique_ptr<uint8_t[]> unpacked(new (std::nothrow) uint8_t[entry.unpackedSize ? entry.unpackedSize : 1]);
    if (!packed || !unpacked) {
        SetError("Not enough memory to read %s (%u bytes)", name, entry.unpackedSize);
        return nullptr;
    }
    CheckedFile& file = state->file;
    file.Flush();
    // A short read (the file changed since Open) fails rather than inflating unread memory.
    const bool read = file.Seek(entry.offset) && file.Read(packed.get(), entry.packedSize);
    bool unended = false;
    std::string zlibMessage;
    const PackResult inflated = read ? Inflate(packed.get(), entry.packedSize, unpacked.get(), entry.unpackedSize,
                                               progress, user, requireStreamEnd, unended, zlibMessage)
                                     : PackResult::Failed;
    // A failed seek or read arrives here as well, with unended false and no zlib text, and so gets
    // the plain "does not inflate" message.
    if (inflated != PackResult::Ok) {
        if (inflated == PackResult::Cancelled)
            SetError("Reading %s was cancelled", name);
        else if (unended && requireStreamEnd)
            SetError("%s is damaged: its zlib stream ends without the checksum of its bytes", name);
        else
            SetError("%s is damaged: it does not inflate to %u bytes%s%s%s", name, entry.unpackedSize,
                     zlibMessage.empty() ? "" : " (zlib: ", zlibMessage.c_str(), zlibMessage.empty() ? "" : ")");
        size = 0;
        return nullptr;
    }
    size = entry.unpackedSize;
    return unpacked;
}

std::unique_ptr<uint8_t[]> PackArchive::ReadLooseFile(const std::string& path, uint32_t& size, bool& found)
{
    struct stat info;
    found = false;
    // Folders and other special files count as not found, which lets ReadFile go on to its next
    // place.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    CheckedFile loose(path.c_str(), FileMode::Read);
    if (!loose.Open()) return nullptr;
    // From here on the file counts as found even if reading it fails, and the caller stops
    // searching.
    found = true;
    const int64_t length = loose.Size();
    // The length is checked while still 64 bits wide; narrowed first, a file just over 4 GiB would
    // look small.
    if (length < 0 || length > int64_t{kMaxAssetBytes}) {
        SetError("%s holds %lld bytes, more than the %u MiB an asset may take", path.c_str(),
                 static_cast<long long>(length), kMaxAssetBytes >> 20);
        size = 0;
        return nullptr;
    }
    const uint32_t bytes = static_cast<uint32_t>(length);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!buffer) {
        SetError("Not enough memory to read %s (%u bytes)", path.c_str(), bytes);
        return nullptr;
    }
    if (!loose.Read(buffer.get(), bytes)) {
        SetError("Cannot read %s", path.c_str());
        size = 0;
        return nullptr;
    }
    size = bytes;
    return buffer;
}

std::unique_ptr<uint8_t[]> PackArchive::ReadFile(const char* name, uint32_t& size)
{
    errorText[0] = '\0';
    char path[256];
    // A name that cannot be a loose path, such as an absolute one, skips the disk and is looked up
    // in the archive only.
    if (LooseFilePath(name, path)) {
        bool found = false;
        std::unique_ptr<uint8_t[]> loose = ReadLooseFile(path, size, found);
        if (!found && !DataFolder().empty()) loose = ReadLooseFile(InDataFolder(path), size, found);
        // A loose file that is too large or unreadable returns null here rather than falling back
        // to the packed entry, so its error text survives.
        if (found) return loose;
    }
    // The lookup uses the name as given, not the converted path, because slashes and backslashes
    // are not folded when entry names are compared.
    const int32_t index = FindEntry(name);
    if (index < 0) {
        size = 0;
        return nullptr;
    }
    return ReadEntryAt(index, size);
}
