// velum-pak: the asset archive tool (list, extract, create, verify, decode).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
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

int Fail(const std::string& message)
{
    std::fprintf(stderr, "velum-pak: %s\n", message.c_str());
    return kFailure;
}

const char* ResultText(PackResult result)
{
    switch (result) {
    case PackResult::OpenFailed: return "the file cannot be opened";
    case PackResult::BadSignature: return "not a TPK2 archive";
    case PackResult::BadDirectory: return "its directory does not fit the file (damaged or cut short)";
    case PackResult::NoMemory: return "not enough memory for its directory";
    default: return "unexpected failure";
    }
}

bool OpenArchive(PackArchive& archive, const std::string& path, std::string& error)
{
    const PackResult result = archive.Open(path.c_str(), FileMode::Read);  // the tool never writes it
    if (result == PackResult::Ok) return true;
    error = "cannot open archive " + path + ": " + ResultText(result);
    return false;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
    std::error_code code;
    if (!fs::is_regular_file(path, code)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size >= 0) {
        data.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(data.data()), size);
    }
    if (size < 0 || !in) {
        error = "cannot read " + path;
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
    const auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return mismatch.first == outer.end();
}

// Makes the folders of `relative` (a path with '/') under `folder`, one at a time, each checked to lie
// inside `folder` before the next is made in it, so a link never leads a new folder outside.
bool MakeFoldersInside(const fs::path& folder, const std::string& relative, std::string& error)
{
    fs::path current = folder;
    const fs::path parent = fs::path(relative).parent_path();
    for (const fs::path& part : parent) {
        current /= part;
        std::error_code code;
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
        std::printf("%10u %10u  %s\n", info.packedSize, info.unpackedSize, info.name);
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
        const std::unique_ptr<uint8_t[]> data = archive.ReadEntryAt(i, size);
        if (!data) {
            std::fprintf(stderr, "velum-pak: bad entry: %s\n", archive.GetErrorText());
            ++bad;
            continue;
        }
        const std::string where = assetmap::WhereShown(info.name);
        std::printf("| `%s` | %s | %u | %s |\n", info.name, assetmap::FormatOf(info.name, data.get(), size).c_str(),
                    info.unpackedSize, where.empty() ? "not read by the show" : where.c_str());
    }
    return bad ? kFailure : 0;
}

int Verify(const std::string& path)
{
    PackArchive archive;
    std::string error;
    if (!OpenArchive(archive, path, error)) return Fail(error);
    int32_t bad = 0;
    for (int32_t i = 0; i < archive.EntryCount(); ++i) {
        PackEntryInfo info;
        archive.GetEntryInfo(i, info);
        uint32_t size = 0;
        if (!archive.ReadEntryAt(i, size)) {
            std::fprintf(stderr, "velum-pak: bad entry: %s\n", archive.GetErrorText());
            ++bad;
        }
    }
    std::printf("%d entries, %d bad\n", archive.EntryCount(), bad);
    return bad ? kFailure : 0;
}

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

int Create(const std::string& path, const std::string& folder)
{
    std::error_code code;
    if (!fs::is_directory(folder, code)) return Fail("cannot create " + path + ": " + folder + " is not a folder");
    std::vector<PackEntry> entries;
    fs::recursive_directory_iterator walk(folder, code);
    if (code) return Fail("cannot read folder " + folder + ": " + code.message());
    for (const fs::directory_entry& item : walk) {
        if (!item.is_regular_file(code)) continue;
        if (fs::exists(path, code) && fs::equivalent(item.path(), path, code))
            continue;  // the archive being replaced is not its own entry
        std::string name = fs::relative(item.path(), folder).generic_string();
        if (name.find('\\') != std::string::npos)
            return Fail("cannot store " + item.path().string() + ": a backslash in a file name reads as a folder");
        std::replace(name.begin(), name.end(), '/', '\\');
        PackEntry entry{name, {}};
        std::string error;
        if (!ReadWholeFile(item.path().string(), entry.data, error)) return Fail(error);
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
    std::string error;
    if (!WritePackArchive(path, entries, error)) return Fail("cannot create " + path + ": " + error);
    std::printf("%zu entries written to %s\n", entries.size(), path.c_str());
    return 0;
}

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

int Run(const std::vector<std::string>& args)
{
    if (args.empty()) return tools::WrongUsage("velum-pak", kUsageLine);
    for (size_t i = 0; i < args.size(); ++i)
        if (tools::IsOption(args[i].c_str()) && !(i == 1 && args[0] == "list" && args[1] == "--map"))
            return tools::WrongUsage("velum-pak", kUsageLine, ("unknown option " + args[i]).c_str());
    const std::string& command = args[0];
    const size_t count = args.size() - 1;
    if (command == "list" && count == 1 && args[1] != "--map") return List(args[1]);
    if (command == "list" && count == 2 && args[1] == "--map") return ListMap(args[2]);
    if (command == "verify" && count == 1) return Verify(args[1]);
    if (command == "extract" && (count == 1 || count == 2)) return Extract(args[1], count == 2 ? args[2] : ".");
    if (command == "create" && count == 2) return Create(args[1], args[2]);
    if (command == "decode" && (count == 2 || count == 3))
        return Decode(args[1], count == 3 ? &args[2] : nullptr, args[count]);
    for (const char* known : {"list", "verify", "extract", "create", "decode"})
        if (command == known)
            return tools::WrongUsage("velum-pak", kUsageLine, ("wrong arguments for " + command).c_str());
    return tools::WrongUsage("velum-pak", kUsageLine, ("unknown command " + command).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    if (tools::AnswerHelpOrVersion(argc, argv, "velum-pak", kHelpText)) return 0;
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {  // said without allocating anything more
        std::fputs("velum-pak: not enough memory\n", stderr);
        return kFailure;
    } catch (const std::exception& failure) {  // a folder that cannot be walked
        return Fail(failure.what());
    }
}
