// velum-content: draws every asset of the show from its own sources and writes datas.pak.
#include "Assets.h"
#include "Packing.h"
#include "Soundtrack.h"
#include "TextSetter.h"
#include "ToolOptions.h"

#include "imaging/Image.h"
#include "storage/PackArchive.h"
#include "storage/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fnmatch.h>
#include <future>
#include <map>
#include <new>
#include <string>
#include <sys/stat.h>

namespace {

const char kUsageLine[] = "usage: velum-content [--soundtrack FILE.mp3] [--only PATTERN] OUTPUT.pak | --preview FOLDER";

const char kHelpText[] = "usage: velum-content [--soundtrack FILE.mp3] [--only PATTERN] OUTPUT.pak\n"
                         "       velum-content --preview FOLDER [--only PATTERN] [--no-soundtrack]\n"
                         "  OUTPUT.pak          draw every asset and write the archive\n"
                         "  --only PATTERN      only the entries matching PATTERN (a shell pattern on the entry's\n"
                         "                      name or its last part, '/' or '\\' between folders, any letter case);\n"
                         "                      the other entries are kept from the existing OUTPUT.pak\n"
                         "  --soundtrack FILE   pack this MP3 (from velum-music) instead of rendering the music\n"
                         "  --preview FOLDER    every picture as a PPM file in FOLDER, the other entries as they are\n"
                         "  --no-soundtrack     a preview without the music\n"
                         "  --help, --version   this text, or the version\n";

// What the command line asked for. An empty string in only or soundtrack means the option was not
// given, and ParseOptions also uses that emptiness to notice a repeated option.
struct Options {
    std::string output;  // the archive, or the preview folder
    bool preview = false;
    std::string only;        // empty: every entry
    std::string soundtrack;  // a ready MP3 to pack instead of rendering one
    bool withSoundtrack = true;
};

// False with `problem` set for a command line that names no output, repeats a choice or mixes the modes.
bool ParseOptions(int argc, char** argv, Options& options, std::string& problem)
{
    const std::vector<tools::Argument> arguments = tools::SplitArguments(argc, argv);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i].text;
        const bool option = arguments[i].option;
        const bool hasValue = i + 1 < arguments.size();
        if (option && arg == "--preview" && hasValue && options.output.empty()) {
            options.preview = true;
            options.output = arguments[++i].text;
        } else if (option && arg == "--only" && hasValue && options.only.empty()) {
            options.only = arguments[++i].text;
        } else if (option && arg == "--soundtrack" && hasValue && options.soundtrack.empty()) {
            options.soundtrack = arguments[++i].text;
        } else if (option && arg == "--no-soundtrack") {
            options.withSoundtrack = false;
        } else if (!option && options.output.empty()) {
            options.output = arg;
        } else {
            problem = option ? "unknown or repeated option " + arg : "one output only: " + arg;
            return false;
        }
    }
    // problem is still empty here, since the loop returns as soon as it sets it, so these checks
    // alone decide the result.
    if (options.output.empty()) problem = "no output named";
    // The archive always holds the music; a preview reads no ready soundtrack.
    else if (options.preview && !options.soundtrack.empty())
        problem = "--preview draws the music or leaves it out; it takes no --soundtrack";
    else if (!options.preview && !options.withSoundtrack)
        problem = "--no-soundtrack goes with --preview";
    return problem.empty();
}

// Takes its argument by value, so the caller's name keeps its own separators.
std::string Slashed(std::string name)
{
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

// The whole entry name, or its last part, matches the pattern (any letter case).
bool Matches(const std::string& pattern, const std::string& entry)
{
    if (pattern.empty()) return true;
    const std::string p = Slashed(pattern), name = Slashed(entry);
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so last is then the whole
    // name.
    const std::string last = name.substr(name.find_last_of('/') + 1);
    return fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0 ||
        fnmatch(p.c_str(), last.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

// Makes one file name out of an entry name, so that a preview needs no subfolders: "gfx\logo"
// becomes "gfx_logo".
std::string FlatName(const std::string& entry)
{
    std::string flat = Slashed(entry);
    for (char& c : flat)
        if (c == '/') c = '_';
    return flat;
}

// A picture as binary PPM, for looking at the drawings without the archive.
std::vector<uint8_t> PpmBytes(const Image& image)
{
    const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    const size_t count = size_t(image.width) * size_t(image.height);
    bytes.reserve(bytes.size() + count * 3);
    for (size_t i = 0; i < count; ++i) {
        // Red sits in bits 16 to 23, green in 8 to 15 and blue in the low byte; the top byte is
        // dropped because PPM has no place for it. 0xFF102030 is written as 10 20 30.
        const uint32_t p = image.pixels[i];
        bytes.insert(bytes.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
    return bytes;
}

// Replaces the contents of data. After a failure data may hold the part that was read, so callers
// must go by the result.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    data.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    // The error text is made before fclose, which may change errno.
    const bool ok = !std::ferror(file);
    if (!ok) error = "cannot read " + path + ": " + std::strerror(errno);
    std::fclose(file);
    return ok;
}

// The soundtrack, rendered on a thread of its own while the pictures are drawn.
struct MusicResult {
    bool ok = false;
    std::vector<uint8_t> mp3;
    std::string error;
};

// One run of the program, for one call of Run. SelectAssets settles the list and what is to be
// drawn, LoadKeptEntries fills in the rest from the old archive, StartSoundtrack launches the
// music, and Produce then makes the drawn entries one by one in list order. A second call would go
// wrong: assets and drawnCount would grow again, and the buffers have been moved from.
class ContentRun {
public:
    explicit ContentRun(const Options& o) : options(o) { }

    int Run()
    {
        // Everything that can be refused early is tested before the first picture is drawn and
        // before the music thread starts, so a bad setup costs little time.
        if (!TextSetter::Shared().Error().empty()) return Fail(TextSetter::Shared().Error());
        std::string error;
        // A folder that already exists is fine and is used again.
        if (options.preview && mkdir(options.output.c_str(), 0755) != 0 && errno != EEXIST)
            return Fail("cannot create the folder " + options.output + ": " + std::strerror(errno));
        // A preview replaces files inside its folder, not the folder itself, so a sample name
        // within it is tested.
        if (!CheckReplaceable(options.preview ? options.output + "/file" : options.output, error)) return Fail(error);
        if (!SelectAssets(error) || !LoadKeptEntries(error)) return Fail(error);
        if (!options.soundtrack.empty() && !ReadWholeFile(options.soundtrack, readySoundtrack, error))
            return Fail(error);
        StartSoundtrack();

        std::vector<ContentEntry> entries;
        int index = 0;
        for (const Selected& selected : assets) {
            ContentEntry entry{selected.asset.name, {}};
            if (!selected.drawn) {
                entry.data = std::move(kept[selected.asset.name]);
                entries.push_back(std::move(entry));
                continue;
            }
            // Counts drawn entries only, to agree with drawnCount in the progress line; kept
            // entries print nothing.
            ++index;
            if (!Produce(selected.asset, entry.data, error))  // the message names the entry once
                return Fail(error.compare(0, entry.name.size(), entry.name) == 0 ? error : entry.name + ": " + error);
            std::printf("[%2d/%2d] %-44s %8zu bytes\n", index, drawnCount, entry.name.c_str(), entry.data.size());
            std::fflush(stdout);
            // Produce has already written the preview file, so the bytes are let go here instead
            // of piling up for an archive.
            if (options.preview) continue;
            entries.push_back(std::move(entry));
        }
        if (options.preview) return 0;
        // Reached only when every entry has its bytes; an entry that fails ends the run before
        // WriteArchive is called.
        if (!WriteArchive(options.output, entries, error)) return Fail(error);
        std::printf("velum-content: wrote %s with %zu entries (%d drawn)\n", options.output.c_str(), entries.size(),
                    drawnCount);
        return 0;
    }

private:
    struct Selected {
        Asset asset;
        bool drawn;  // false: kept from the existing archive
    };

    // Says why and ends; a soundtrack still rendering is not waited for.
    int Fail(const std::string& message)
    {
        std::fprintf(stderr, "velum-content: %s\n", message.c_str());
        // The future of std::async waits in its destructor for the thread to finish, so a plain
        // return would hang until the music is rendered. _Exit skips destructors, and need not
        // flush stdio either, hence the fflush first. Before StartSoundtrack, or after Produce has
        // called get(), the future is not valid and the ordinary return is enough.
        if (music.valid()) {
            std::fflush(nullptr);
            std::_Exit(1);
        }
        return 1;
    }

    bool SelectAssets(std::string& error)
    {
        for (Asset& asset : ShowAssets()) {
            if (options.preview && !options.withSoundtrack && asset.name == kSoundtrackEntry) continue;
            const bool drawn = Matches(options.only, asset.name);
            // A preview simply leaves out what does not match. For an archive the entry stays in
            // the list with drawn false, so that LoadKeptEntries supplies it and the order of
            // entries is unchanged.
            if (options.preview && !drawn) continue;
            drawnCount += drawn;
            assets.push_back({std::move(asset), drawn});
        }
        // A preview with --no-soundtrack whose pattern matches only the music also ends here.
        if (drawnCount == 0) {
            error = "no entry matches " + options.only;
            return false;
        }
        return true;
    }

    // With --only, every entry not drawn comes from the existing archive: all of them are read first.
    bool LoadKeptEntries(std::string& error)
    {
        // Nothing is kept in a preview or when no pattern was given, so a full build needs no
        // existing archive.
        if (options.preview || options.only.empty()) return true;
        PackArchive archive;
        const PackResult opened = archive.Open(options.output.c_str(), FileMode::Read);
        if (opened != PackResult::Ok) {
            error = "cannot read " + options.output + " to update it (" + archive.GetErrorText() +
                "); write the whole archive first";
            return false;
        }
        for (const Selected& selected : assets) {
            if (selected.drawn) continue;
            uint32_t size = 0;
            const char* name = selected.asset.name.c_str();
            std::unique_ptr<uint8_t[]> data = archive.FindEntry(name) >= 0 ? archive.ReadEntry(name, size) : nullptr;
            if (!data) {
                error = options.output + " holds no readable entry " + selected.asset.name +
                    "; write the whole archive first";
                return false;
            }
            // The bytes are copied into kept, so Run can use them after the local archive is gone.
            kept[selected.asset.name].assign(data.get(), data.get() + size);
        }
        return true;
    }

    void StartSoundtrack()
    {
        if (!options.soundtrack.empty()) return;
        for (const Selected& selected : assets)
            if (selected.drawn && selected.asset.name == kSoundtrackEntry) {
                // launch::async asks for a real thread; the default policy could put the work off
                // until get(), after the drawing. The lambda captures nothing and hands everything
                // back through its result, so it shares no members with the drawing thread.
                music = std::async(std::launch::async, [] {
                    MusicResult result;
                    result.ok = ComposeSoundtrackMp3(result.mp3, result.error);
                    return result;
                });
            }
    }

    // The entry's bytes; a preview also writes its file.
    bool Produce(const Asset& asset, std::vector<uint8_t>& data, std::string& error)
    {
        if (asset.name == kSoundtrackEntry) {
            if (!options.soundtrack.empty()) {
                data = std::move(readySoundtrack);
            } else {
                // Waits for the rendering if it is not done yet, and leaves the future invalid.
                MusicResult result = music.get();
                if (!result.ok) {
                    error = result.error;
                    return false;
                }
                data = std::move(result.mp3);
            }
        } else if (options.preview && asset.IsPicture()) {
            Image image;
            if (!DrawAsset(asset, image, error)) return false;
            data = PpmBytes(image);
        } else if (!ProduceAsset(asset, data, error)) {
            return false;
        }
        if (!options.preview) return true;
        // In the folder "out", the picture "gfx\logo" goes to "out/gfx_logo.ppm"; an entry that is
        // not a picture keeps its name without a new ending.
        const std::string path = options.output + "/" + FlatName(asset.name) + (asset.IsPicture() ? ".ppm" : "");
        return WriteBytesReplacing(path, data, error);
    }

    // Held by reference: the Options must outlive the run.
    const Options& options;
    std::vector<Selected> assets;
    int drawnCount = 0;
    // Bytes by entry name, filled by LoadKeptEntries and moved out again by Run.
    std::map<std::string, std::vector<uint8_t>> kept;
    std::vector<uint8_t> readySoundtrack;
    std::future<MusicResult> music;
};

}  // namespace

int main(int argc, char** argv)
try {
    if (tools::AnswerHelpOrVersion(argc, argv, "velum-content", kHelpText)) return 0;
    Options options;
    std::string problem;
    if (!ParseOptions(argc, argv, options, problem))
        return tools::WrongUsage("velum-content", kUsageLine, problem.c_str());
    return ContentRun(options).Run();
} catch (const std::bad_alloc&) {  // said without allocating anything more
    // Running out of memory on the music thread ends here too: the future stores the exception and
    // get() throws it again.
    std::fputs("velum-content: not enough memory\n", stderr);
    return 1;
}
