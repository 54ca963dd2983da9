// velum-pak: the asset archive tool (list, extract, create, verify, decode).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "imaging/Image.h"
#include "imaging/PngWriter.h"
#include "storage/PackArchive.h"
#include "storage/PackWriter.h"
#include "storage/ReplaceFile.h"

#include "AssetMap.h"
#include "ToolOptions.h"

namespace fs = std::filesystem;

namespace {

// Turns the command line into one operation on a pack archive and its outcome into the exit
// status. main answers help and version first, then Run checks the arguments and calls the method
// for the command. Commands that read an archive open it through OpenArchive, while Create gathers
// the files of a folder in memory and writes the archive at the end. ListMap, Verify and Extract
// report a bad entry, count it and go on; an archive that does not open ends the command at once.
constexpr int kFailure = 1;

const char kUsageLine[] = "usage: velum-pak list [--map]|extract|create|verify|decode ARCHIVE ...";

const char kHelpText[] =
    "usage: velum-pak list ARCHIVE                 name, packed and unpacked size of every entry\n"
    "       velum-pak list --map ARCHIVE           every entry with its format, size and where in the show\n"
    "                                              it appears (a Markdown table)\n"
    "       velum-pak extract ARCHIVE [DIR]        every entry to DIR (default: the current folder)\n"
    "       velum-pak create ARCHIVE DIR           every file under DIR, names with backslashes, sorted\n"
    "       velum-pak verify ARCHIVE               inflates every entry, reports each bad one\n"
    "       velum-pak decode ARCHIVE|FILE [ENTRY] OUT.png\n"
    "                                              a picture (BMP or JPEG) written as PNG; ENTRY with\n"
    "                                              / or \\ between folders\n"
    "       velum-pak --help | --version\n"
    "A replaced entry is checked by recording the stretch where it appears:\n"
    "  velum --capture DIR --from SECONDS --to SECONDS\n";

// Entry and file names in messages come from the archive or the disk: their control characters are escaped.
int Fail(const std::string& message)
{
    // Returning the status lets a caller end with return Fail(...), while the loops over entries
    // ignore the value and go on.
    std::fprintf(stderr, "velum-pak: %s\n", tools::Printable(message).c_str());
    return kFailure;
}

const char* ResultText(PackResult result)
{
    switch (result) {
    case PackResult::BadSignature: return "not a TPK2 archive";
    case PackResult::BadDirectory: return "its directory does not fit the file (damaged or cut short)";
    case PackResult::NoMemory: return "not enough memory for its directory";
    default: return "unexpected failure";
    }
}

bool OpenArchive(PackArchive& archive, const std::string& path, std::string& error)
{
    struct stat info;
    // On Linux, fopen for reading can succeed on a folder and fail only at the first read, so a
    // folder is named as such beforehand. A failing stat is passed over, as Open then meets the
    // same path.
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = "cannot open archive " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    const PackResult result = archive.Open(path.c_str(), FileMode::Read);  // the tool never writes it
    if (result == PackResult::Ok) return true;
    if (result == PackResult::OpenFailed) {  // the system's reason, after the file's name
        const std::string text = archive.GetErrorText();
        // The last ": " is taken because the path may hold one too: "a: b.pak: Permission denied"
        // yields "Permission denied", with + 2 stepping over the separator.
        const size_t reason = text.rfind(": ");
        error = "cannot open archive " + path + ": " +
            (reason == std::string::npos ? std::string("the file cannot be opened") : text.substr(reason + 2));
        return false;
    }
    error = "cannot open archive " + path + ": " + ResultText(result);
    return false;
}

// The whole file, when it is a regular file of at most `limit` bytes; otherwise false with the reason in error
// (the system's own where it has one).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& error,
                   uint64_t limit = PackArchive::kMaxAssetBytes)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + path + ": " + (S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return false;
    }
    // Checked before the buffer is sized, so an oversized file costs no memory. The shift turns
    // bytes into MiB: 67108864 >> 20 is 64.
    if (uint64_t(info.st_size) > limit) {
        error = "cannot store " + path + ": " + std::to_string(info.st_size) + " bytes, more than the " +
            std::to_string(limit >> 20) + " MiB an asset may take";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    data.resize(static_cast<size_t>(info.st_size));
    // Cleared so that a short read without a system error leaves code at 0 below, which is taken
    // as a file whose length changed after stat.
    errno = 0;
    // The extra fgetc must meet the end: it catches a file that grew after stat, as the fread
    // count catches one that shrank. An empty file passes with 0 == 0 and an immediate end.
    const bool whole =
        std::fread(data.data(), 1, data.size(), file) == data.size() && std::fgetc(file) == EOF && !std::ferror(file);
    // Kept before fclose, which may set errno itself.
    const int code = errno;
    std::fclose(file);
    if (!whole) {
        error = "cannot read " + path + ": " + (code ? std::strerror(code) : "it changed while it was read");
        return false;
    }
    return true;
}

// True when `path`, with every link resolved, lies in `folder` (or is it).
bool IsInside(const fs::path& path, const fs::path& folder)
{
    std::error_code code;
    const fs::path inner = fs::canonical(path, code);
    const fs::path outer = fs::canonical(folder, code);
    if (code) return false;
    // Compares path components, not characters, so /out2 is not taken to lie in /out. With outer
    // /a/b and inner /a/b/c the first iterator reaches its end, and the answer is true.
    const auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return mismatch.first == outer.end();
}

// Makes the folders of `relative` (a path with '/') under `folder`, one at a time, each checked to lie
// inside `folder` before the next is made in it, so a link never leads a new folder outside.
bool MakeFoldersInside(const fs::path& folder, const std::string& relative, std::string& error)
{
    fs::path current = folder;
    const fs::path parent = fs::path(relative).parent_path();
    // For "gfx/a/b.bmp" the parent is "gfx/a", so gfx is made or checked first and gfx/a next. A
    // name without folders has an empty parent and the loop does nothing.
    for (const fs::path& part : parent) {
        current /= part;
        std::error_code code;
        // symlink_status looks at the link itself, so a dangling link counts as present and goes
        // on to IsInside instead of passing for a free name.
        if (fs::symlink_status(current, code).type() == fs::file_type::not_found) {
            if (!fs::create_directory(current, code) && code) {
                error = "cannot create folder " + current.string() + ": " + code.message();
                return false;
            }
        } else if (!IsInside(current, folder)) {
            error = "a link in " + folder.string() + " leads out of it";
            return false;
        } else if (!fs::is_directory(current, code)) {
            error = current.string() + " is not a folder";
            return false;
        }
    }
    return true;
}

int List(const std::string& path)
{
    PackArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, error)) return Fail(error);
    std::printf("%10s %10s  %s\n", "packed", "unpacked", "name");
    for (int32_t i = 0; i < archive.EntryCount(); ++i) {
        PackEntryInfo info;
        archive.GetEntryInfo(i, info);
        std::printf("%10u %10u  %s\n", info.packedSize, info.unpackedSize, tools::Printable(info.name).c_str());
    }
    return 0;
}

// Every entry as a row of a Markdown table: name, format, unpacked size, and where the show uses it.
int ListMap(const std::string& path)
{
    PackArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, error)) return Fail(error);
    std::printf("| entry | format | bytes | where in the show (seconds) |\n|---|---|--:|---|\n");
    int32_t bad = 0;
    for (int32_t i = 0; i < archive.EntryCount(); ++i) {
        PackEntryInfo info;
        archive.GetEntryInfo(i, info);
        uint32_t size = 0;
        // A bad entry is reported on stderr and gets no row, so the table on stdout stays whole.
        const std::unique_ptr<uint8_t[]> data = archive.ReadEntryAt(i, size);
        if (!data) {
            Fail(std::string("bad entry: ") + archive.GetErrorText());
            ++bad;
            continue;
        }
        const std::string where = assetmap::WhereShown(info.name);
        std::printf("| `%s` | %s | %u | %s |\n", tools::Printable(info.name).c_str(),
                    assetmap::FormatOf(info.name, data.get(), size).c_str(), info.unpackedSize,
                    where.empty() ? "not read by the show" : where.c_str());
    }
    return bad ? kFailure : 0;
}

// Unpacks each entry only to see whether it can be read; the buffer is dropped right after the
// test, so one entry at a time is held. RequireStreamEnd has to come before the loop to cover each
// read.
int Verify(const std::string& path)
{
    PackArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, error)) return Fail(error);
    archive.RequireStreamEnd(true);  // every byte checked against its stream's checksum
    int32_t bad = 0;
    for (int32_t i = 0; i < archive.EntryCount(); ++i) {
        PackEntryInfo info;
        archive.GetEntryInfo(i, info);
        uint32_t size = 0;
        if (!archive.ReadEntryAt(i, size)) {
            Fail(std::string("bad entry: ") + archive.GetErrorText());
            ++bad;
        }
    }
    std::printf("%d entries, %d bad\n", archive.EntryCount(), bad);
    return bad ? kFailure : 0;
}

// Goes entry by entry in the order name check, unpacking, folders, file, so a refused name or a
// bad entry creates no folders. One failure does not stop the rest, and files already written
// stay; the summary then reads like "2 of 40 entries not extracted" and the status is kFailure.
int Extract(const std::string& path, const std::string& folder)
{
    PackArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, error)) return Fail(error);
    std::error_code code;
    fs::create_directories(folder, code);
    if (code) return Fail("cannot create folder " + folder + ": " + code.message());
    int32_t failures = 0;
    for (int32_t i = 0; i < archive.EntryCount(); ++i) {
        PackEntryInfo info;
        archive.GetEntryInfo(i, info);
        char relative[256];
        if (!LooseFilePath(info.name, relative)) {
            Fail(std::string("refusing entry \"") + info.name + "\": its name is absolute or leaves the folder");
            ++failures;
            continue;
        }
        uint32_t size = 0;
        const std::unique_ptr<uint8_t[]> data = archive.ReadEntryAt(i, size);
        if (!data) {
            Fail(std::string("not extracted: ") + archive.GetErrorText());
            ++failures;
            continue;
        }
        if (!MakeFoldersInside(folder, relative, error)) {
            Fail(std::string("refusing entry \"") + info.name + "\": " + error);
            ++failures;
            continue;
        }
        const fs::path target = fs::path(folder) / relative;
        if (!WriteFileReplacing(
                target.string(), [&](FILE* file) { return std::fwrite(data.get(), 1, size, file) == size; }, error)) {
            Fail(error);
            ++failures;
        }
    }
    if (failures)
        return Fail(std::to_string(failures) + " of " + std::to_string(archive.EntryCount()) +
                    " entries not extracted");
    return 0;
}

// Reads every file into memory before the archive is written, so a file that cannot be read ends
// the command with an existing archive untouched.
int Create(const std::string& path, const std::string& folder)
{
    std::error_code code;
    if (!fs::is_directory(folder, code)) return Fail("cannot create " + path + ": " + folder + " is not a folder");
    std::vector<PackEntry> entries;
    // Only opening the folder reports through code; stepping the iterator in the loop throws, and
    // main catches that.
    fs::recursive_directory_iterator walk(folder, code);
    if (code) return Fail("cannot read folder " + folder + ": " + code.message());
    for (const fs::directory_entry& item : walk) {
        if (!item.is_regular_file(code)) continue;
        // equivalent compares the files themselves, not the spelling of their paths, so ./x.pak
        // and x.pak match. exists comes first because the archive may not have been made yet.
        if (fs::exists(path, code) && fs::equivalent(item.path(), path, code))
            continue;  // the archive being replaced is not its own entry
        std::string name = fs::relative(item.path(), folder).generic_string();
        // Tested before the slashes are replaced: a file named a\b would otherwise get the same
        // entry name as file b in folder a.
        if (name.find('\\') != std::string::npos)
            return Fail("cannot store " + item.path().string() + ": a backslash in a file name reads as a folder");
        std::replace(name.begin(), name.end(), '/', '\\');
        PackEntry entry{name, {}};
        std::string error;
        if (!ReadWholeFile(item.path().string(), entry.data, error)) return Fail(error);
        entries.push_back(std::move(entry));
    }
    // Sorted after the replacement, by the bytes of the stored names: aB.bmp comes before a\b.bmp
    // because B (0x42) is below the backslash (0x5C), while with / (0x2F) it would come after.
    std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    std::string error;
    if (!WritePackArchive(path, entries, error)) return Fail("cannot create " + path + ": " + error);
    std::printf("%zu entries written to %s\n", entries.size(), path.c_str());
    return 0;
}

// Takes the picture from an archive entry when entry is given, and otherwise reads source itself
// as the picture. Both ways fill the same vector, and decoding comes before the output is opened,
// so a picture that fails to decode leaves the old output alone.
int Decode(const std::string& source, const std::string* entry, const std::string& out)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (entry) {
        PackArchive archive;
        if (!OpenArchive(archive, source, error)) return Fail(error);
        uint32_t size = 0;
        std::string name = *entry;  // folders may be written with / as on Linux
        std::replace(name.begin(), name.end(), '/', '\\');
        const int32_t index = archive.FindEntry(name.c_str());
        if (index < 0) return Fail("no entry " + *entry + " in " + source);
        const std::unique_ptr<uint8_t[]> data = archive.ReadEntryAt(index, size);
        if (!data) return Fail(archive.GetErrorText());
        bytes.assign(data.get(), data.get() + size);
    } else if (!ReadWholeFile(source, bytes, error)) {
        return Fail(error);
    }
    Image image;
    const std::string what = entry ? *entry : source;
    if (bytes.size() > UINT32_MAX || !image.Load(bytes.data(), static_cast<uint32_t>(bytes.size())))
        return Fail("cannot decode " + what + ": " + image.errorText);
    if (!WriteFileReplacing(
            out, [&](FILE* file) { return WritePng(file, image.pixels.get(), image.width, image.height); }, error))
        return Fail(error);
    std::printf("%s: %d x %d written to %s\n", what.c_str(), image.width, image.height, out.c_str());
    return 0;
}

int Run(const std::vector<tools::Argument>& arguments)
{
    if (arguments.empty()) return tools::WrongUsage("velum-pak", kUsageLine);
    std::vector<std::string> args;
    bool map = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // --map counts only directly after list. At i == 1 args[0] exists, since an option in
        // first place has already returned. In any other place, or a second time, --map is an
        // unknown option.
        if (arguments[i].option && arguments[i].text == "--map" && i == 1 && args[0] == "list" && !map)
            map = true;
        else if (arguments[i].option)
            return tools::WrongUsage("velum-pak", kUsageLine, ("unknown option " + arguments[i].text).c_str());
        else
            args.push_back(arguments[i].text);
    }
    const std::string& command = args[0];
    const size_t count = args.size() - 1;
    if (command == "list" && count == 1) return map ? ListMap(args[1]) : List(args[1]);
    if (command == "verify" && count == 1) return Verify(args[1]);
    if (command == "extract" && (count == 1 || count == 2)) return Extract(args[1], count == 2 ? args[2] : ".");
    if (command == "create" && count == 2) return Create(args[1], args[2]);
    // args[count] is the output in both forms: ARCHIVE ENTRY OUT has count 3 and OUT in args[3],
    // FILE OUT has count 2 and OUT in args[2].
    if (command == "decode" && (count == 2 || count == 3))
        return Decode(args[1], count == 3 ? &args[2] : nullptr, args[count]);
    // A known command that gets this far had the wrong number of arguments, which is told apart
    // from an unknown command.
    for (const char* known : {"list", "verify", "extract", "create", "decode"})
        if (command == known)
            return tools::WrongUsage("velum-pak", kUsageLine, ("wrong arguments for " + command).c_str());
    return tools::WrongUsage("velum-pak", kUsageLine, ("unknown command " + command).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    // Answered before Run, where --help would count as an unknown option.
    if (tools::AnswerHelpOrVersion(argc, argv, "velum-pak", kHelpText)) return 0;
    // bad_alloc derives from exception, so its handler has to come first; otherwise Fail would
    // build strings with no memory left.
    try {
        return Run(tools::SplitArguments(argc, argv));
    } catch (const std::bad_alloc&) {  // said without allocating anything more
        std::fputs("velum-pak: not enough memory\n", stderr);
        return kFailure;
    } catch (const std::exception& failure) {  // a folder that cannot be walked
        return Fail(failure.what());
    }
}
