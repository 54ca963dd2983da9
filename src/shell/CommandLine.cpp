// CommandLine: options for the show, offline capture and the benchmark, read with getopt_long.
#include "shell/CommandLine.h"

#include "shell/DemoSettings.h"

#include <getopt.h>
#ifdef _WIN32
// Turns the command line into a filled CommandLine, or into one message about the first problem
// met. A table gives each long option a number, strict readers convert the values, and a count per
// number records what was given. Help and version are looked for first, then getopt_long scans the
// options, then leftover arguments are refused, and last come the checks of combinations, which
// need the finished scan to know the mode. getopt_long keeps its position in globals that are
// reset before the scan, so two parses must not run at once.
extern "C" int __mingw_optreset;
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Seconds (fractions allowed) between 0 and the end of the show, as whole milliseconds.
bool ReadSeconds(const char* text, uint32_t& milliseconds)
{
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    // The whole text must be a number: "" stops at its start and "12x" leaves a rest. strtod also
    // reads "inf" and "nan", and since every comparison with NaN is false, only isfinite catches
    // that one.
    if (errno || end == text || *end || !std::isfinite(seconds) || seconds < 0 ||
        seconds * 1000 > DemoSettings::showEnd)
        return false;
    // Rounds to the nearest millisecond, so 0.0126 seconds gives 13 and not 12.
    milliseconds = static_cast<uint32_t>(std::llround(seconds * 1000));
    return true;
}

// A whole number from `low` to `high`.
bool ReadCount(const char* text, long low, long high, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    // The range is checked while the number is still signed, so "-1" is refused instead of
    // wrapping to a huge count. On failure `value` keeps what it held.
    if (errno || end == text || *end || n < low || n > high) return false;
    value = static_cast<uint32_t>(n);
    return true;
}

// The options, numbered past every character so that getopt_long's answers never mistake one for a short option.
enum Option : int {
    kHelp = 256,
    kVersion,
    kWindow,
    kFullScreen,
    kSound,
    kMute,
    kStart,
    kFrom,
    kTo,
    kFps,
    kScale,
    kCapture,
    kChroma,
    kLossless,
    kBenchmark,
    kData,
    kLoop,
    // Bounds the valid numbers and sizes the table of counts, so a new option goes before it, and
    // into kOptions as well.
    kOptionEnd
};

// With a null flag pointer getopt_long returns the entry's number itself. The entry of nulls ends
// the table and has to stay last.
const option kOptions[] = {
    {"help", no_argument, nullptr, kHelp},           {"version", no_argument, nullptr, kVersion},
    {"window", no_argument, nullptr, kWindow},       {"fullscreen", no_argument, nullptr, kFullScreen},
    {"sound", no_argument, nullptr, kSound},         {"mute", no_argument, nullptr, kMute},
    {"start", required_argument, nullptr, kStart},   {"from", required_argument, nullptr, kFrom},
    {"to", required_argument, nullptr, kTo},         {"fps", required_argument, nullptr, kFps},
    {"scale", required_argument, nullptr, kScale},   {"capture", required_argument, nullptr, kCapture},
    {"chroma", required_argument, nullptr, kChroma}, {"lossless", no_argument, nullptr, kLossless},
    {"benchmark", no_argument, nullptr, kBenchmark}, {"data", required_argument, nullptr, kData},
    {"loop", no_argument, nullptr, kLoop},           {nullptr, 0, nullptr, 0},
};

// "--name" of an option number.
std::string Name(int number)
{
    // The name is tested first so that the closing entry, which has none, can never be turned into
    // a string.
    for (const option& o : kOptions)
        if (o.name && o.val == number) return std::string("--") + o.name;
    return "an option";
}

// What an option's value is, for "--x needs ...".
const char* ValueWanted(int number)
{
    // Covers the options that require a value; one added without a case here is described as "a
    // value".
    switch (number) {
    case kStart:
    case kFrom:
    case kTo: return "a time in seconds";
    case kFps: return "a number of frames per second";
    case kScale: return "a whole factor from 1 to 8";
    case kCapture: return "a folder or a video file";
    case kChroma: return "420 or 444";
    case kData: return "a folder";
    default: return "a value";
    }
}

// Suffixes of video and picture formats that --capture does not write: such a name is a mistake, not a folder.
const char* const kRefusedSuffixes[] = {
    "avi", "mov", "qt",   "gif", "mpg",  "mpeg", "m2v", "ts",   "m2ts", "mts",  "flv",  "f4v", "wmv",  "asf",
    "m4v", "ogv", "ogg",  "3gp", "3g2",  "vob",  "mxf", "y4m",  "h264", "h265", "264",  "265", "hevc", "ivf",
    "dv",  "png", "apng", "jpg", "jpeg", "bmp",  "tif", "tiff", "webp", "avif", "heic", "jxl", "ppm",  "pnm",
};

}  // namespace

// Judges by the text after the last dot, whatever its letter case, and never looks at the disk:
// "Show.MP4" is a video, while "frames.v2" and "frames" are folders.
CaptureKind CaptureKindOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A slash after the last dot means the dot belongs to a parent folder, as in "out.mp4/frames".
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return CaptureKind::Folder;
    std::string suffix = path.substr(dot + 1);
    // The cast to unsigned char matters for bytes above 127: where char is signed they are
    // negative, and tolower is undefined for them.
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == "mp4") return CaptureKind::Mp4;
    if (suffix == "mkv") return CaptureKind::Matroska;
    if (suffix == "webm") return CaptureKind::WebM;
    // The suffix is in lower case by now, so entries of the refused list must be too.
    for (const char* refused : kRefusedSuffixes)
        if (suffix == refused) return CaptureKind::Refused;
    return CaptureKind::Folder;
}

// Options write into `line` as they are read, and whatever is not given keeps the value the caller
// passed in. When the result is false, `error` holds the message and `line` may be partly changed,
// so it should not be used.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error)
{
    // --help and --version are answered wherever they stand before "--", whatever else the line holds.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        // Every word is compared, values included: "--data --help" asks for help.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            line.mode = CommandLine::Mode::Help;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            line.mode = CommandLine::Mode::Version;
            return true;
        }
    }

    // Indexed directly by option number, so the first 256 entries stay unused.
    std::vector<int> given(kOptionEnd, 0);
    // getopt_long's signature lacks the const. The cast relies on the "+" in the option string
    // below, which keeps the scan from reordering argv.
    char* const* args = const_cast<char* const*>(argv);
    optind = 0;  // a fresh scan (the parser may run more than once in a process)
#ifdef _WIN32
    __mingw_optreset = 1;  // MinGW's getopt_long forgets the last scan only when told so
#endif
    optarg = nullptr;
    opterr = 0;  // the messages are the program's own
    for (;;) {
        // "+" ends the scan at the first word that is not an option, ":" has a missing value
        // answered with ':' instead of '?', and "h" is the only short option. Long options may be
        // shortened as far as they stay unique.
        const int number = getopt_long(argc, args, "+:h", kOptions, nullptr);
        if (number == -1) break;
        const char* value = optarg;
        if (number == '?') {
            std::string text = argv[optind - 1];
            // A known long option that was handed a value it does not take leaves its number in
            // optopt: "--loop=3" gives "--loop takes no value".
            if (optopt >= kHelp) {
                error = Name(optopt) + " takes no value";
            } else {
                if (optopt > 0 && text.compare(0, 2, "--") != 0) text = std::string("-") + static_cast<char>(optopt);
                // Cuts off an attached value, so "--foo=3" is reported as "--foo".
                error = "unknown option " + text.substr(0, text.find('='));
            }
            return false;
        }
        if (number == ':') {
            // MinGW's getopt_long also answers ':' for a value given to an option that takes none.
            const bool takesValue = std::any_of(std::begin(kOptions), std::end(kOptions), [](const option& o) {
                return o.val == optopt && o.has_arg == required_argument;
            });
            // A line ending in "--fps" gives "--fps needs a number of frames per second".
            error = Name(optopt) +
                (takesValue ? std::string(" needs ") + ValueWanted(optopt) : std::string(" takes no value"));
            return false;
        }
        // Must come before the count below, which uses the number as an index.
        if (number < kHelp || number >= kOptionEnd) {
            error = "unknown option " + std::string(argv[optind - 1]);
            return false;
        }
        // A repeat is refused even with the same value. The counts also serve the checks after the
        // scan, which need to know what was typed and not just what `line` ended up holding.
        if (given[number]++) {
            error = Name(number) + " is given more than once";
            return false;
        }
        switch (number) {
        case kWindow:
        case kFullScreen:
            line.fullScreen = number == kFullScreen;
            // Set by the window and sound switches alone; the other options leave it as it was.
            line.chosen = true;
            break;
        case kSound:
        case kMute:
            line.sound = number == kSound;
            line.chosen = true;
            break;
        // --start and --from both write line.start, which is why giving the two together is
        // refused further down; --to writes line.stop.
        case kStart:
        case kFrom:
        case kTo: {
            uint32_t ms = 0;
            if (!ReadSeconds(value, ms)) {
                // The limit is spelled out here and in the later check of the start, so a change
                // of DemoSettings::showEnd needs both texts changed.
                error = Name(number) + ": \"" + value + "\" is not a time between 0 and 366.5 seconds";
                return false;
            }
            (number == kTo ? line.stop : line.start) = ms;
            break;
        }
        case kFps:
            if (!ReadCount(value, 1, 1000, line.fps)) {
                error = std::string("--fps: \"") + value + "\" is not a number of frames per second (1 to 1000)";
                return false;
            }
            break;
        case kScale: {
            // ReadCount fills an unsigned number while line.scale is an int, hence the detour.
            uint32_t factor = 0;
            if (!ReadCount(value, 1, 8, factor)) {
                error = std::string("--scale: \"") + value + "\" is not a whole factor from 1 to 8";
                return false;
            }
            line.scale = static_cast<int>(factor);
            break;
        }
        case kCapture:
            // "--capture=" arrives here as an empty value, which CaptureKindOf would take for a
            // folder.
            if (!*value) {
                error = "--capture needs a folder or a video file, not an empty name";
                return false;
            }
            line.mode = CommandLine::Mode::Capture;
            line.captureDir = value;
            line.captureKind = CaptureKindOf(value);
            if (line.captureKind == CaptureKind::Refused) {
                error = std::string("--capture: ") + value +
                    ": that format is not written here; a capture is a folder of PNG frames (a name without such a "
                    "suffix) or a video whose name ends in .mp4, .mkv or .webm";
                return false;
            }
            break;
        case kChroma:
            if (std::strcmp(value, "420") == 0) {
                line.chroma = Chroma::Default;
            } else if (std::strcmp(value, "444") == 0) {
                line.chroma = Chroma::Full;
            } else {
                error = std::string("--chroma: \"") + value + "\" is neither 420 nor 444";
                return false;
            }
            break;
        case kLossless: line.lossless = true; break;
        case kBenchmark: line.mode = CommandLine::Mode::Benchmark; break;
        case kLoop: line.loop = true; break;
        case kData:
            if (!*value) {
                error = "--data needs a folder, not an empty name";
                return false;
            }
            line.dataFolder = value;
            break;
        default: break;
        }
    }
    // Catches the first plain word, where the scan stopped, and anything after "--": "velum movie
    // --loop" complains about "movie".
    if (optind < argc) {
        error = std::string("unexpected argument \"") + argv[optind] + "\": velum takes options only";
        return false;
    }

    // Options that contradict each other, or that the chosen mode would ignore.
    const struct {
        // These pairs write the same field, so the later option has already replaced the earlier
        // one and only the counts still show that both were given.
        int a, b;
    } contradictions[] = {{kWindow, kFullScreen}, {kSound, kMute}, {kCapture, kBenchmark}, {kStart, kFrom}};
    for (const auto& pair : contradictions)
        if (given[pair.a] && given[pair.b]) {
            error = Name(pair.a) + " and " + Name(pair.b) + " contradict each other: give one of them";
            return false;
        }
    const bool capture = line.mode == CommandLine::Mode::Capture;
    const bool benchmark = line.mode == CommandLine::Mode::Benchmark;
    // Refused formats have returned during the scan, so whatever is not a folder here is mp4, mkv
    // or webm.
    const bool video = capture && line.captureKind != CaptureKind::Folder;
    // --start is not tested: it sets the same field as --from and is accepted in every mode.
    if (!capture && !benchmark && (given[kFrom] || given[kTo])) {
        error = "--from and --to go with --capture or --benchmark";
        return false;
    }
    if (given[kFps] && !capture && !benchmark) {
        error = "--fps goes with --capture or --benchmark";
        return false;
    }
    for (int number : {kWindow, kFullScreen})
        if (given[number] && (capture || benchmark)) {
            error = Name(number) + " goes with the show, not with " + (capture ? "--capture" : "--benchmark");
            return false;
        }
    // A capture accepts both switches, since it can record the soundtrack; only the benchmark
    // refuses them.
    for (int number : {kSound, kMute})
        if (given[number] && benchmark) {
            error = Name(number) + " goes with the show or --capture; the benchmark is silent";
            return false;
        }
    if (given[kLoop] && (capture || benchmark)) {
        error = std::string("--loop goes with the show, not with ") + (capture ? "--capture" : "--benchmark");
        return false;
    }
    if (given[kScale] && benchmark) {
        error = "--scale goes with --capture or the show";
        return false;
    }
    // `video` is false for the show, the benchmark and a capture into a folder, so this one test
    // refuses all three.
    if (given[kLossless] && !video) {
        error = "--lossless goes with --capture and a video (.mp4, .mkv or .webm)";
        return false;
    }
    if (given[kChroma] && !video) {
        error = "--chroma goes with --capture and a video (.mp4, .mkv or .webm)";
        return false;
    }
    // The count tells a typed 420 from no choice at all: --lossless passes alone or with 444, and
    // fails with 420.
    if (given[kChroma] && line.lossless && line.chroma != Chroma::Full) {
        error = "--chroma 420 and --lossless contradict each other: a lossless video keeps every colour";
        return false;
    }
    // ReadSeconds accepts the very end of the show, which is a valid --to but leaves nothing to
    // draw as a start.
    if (line.start >= DemoSettings::showEnd) {
        error = std::string(given[kFrom] ? "--from" : "--start") + " at the end of the show (366.5 s) leaves no frame";
        return false;
    }
    // A stop of 0xFFFFFFFF is exempt from the comparison. Equal times are refused too: "--from 10
    // --to 10" gives 10000 and 10000, an empty range.
    if (line.stop != 0xFFFFFFFF && line.stop <= line.start) {
        error = "--to must come after the start: the range holds no frame";
        return false;
    }
    return true;
}

// The result is a string literal, valid for the whole run and not to be freed.
const char* UsageLine()
{
    return "usage: velum [--window|--fullscreen] [--sound|--mute] [--loop] [--capture DIR|VIDEO | --benchmark] "
           "[OPTION]...";
}

// The ranges, defaults and option names in this text are typed by hand; a change to kOptions or to
// the limits passed to ReadCount has to be repeated here, and in the short line above where it
// names the option.
const char* UsageText()
{
    return "usage: velum [--window|--fullscreen] [--sound|--mute] [--start SECONDS] [--scale N] [--loop] [--data DIR]\n"
           "       velum --capture DIR|VIDEO.mp4|VIDEO.mkv|VIDEO.webm [--fps N] [--from SECONDS] [--to SECONDS]\n"
           "             [--scale N] [--chroma 420|444] [--lossless] [--mute] [--data DIR]\n"
           "       velum --benchmark [--fps N] [--from SECONDS] [--to SECONDS]\n"
           "       velum --help | --version\n"
           "\n"
           "  --window, --fullscreen  show the demo in a window or filling the screen\n"
           "  --sound, --mute         play the soundtrack, or stay silent (a capture then records no sound)\n"
           "  --start SECONDS         begin at a later moment of the show\n"
           "  --loop                  play the show again and again (each time from --start) until Escape or a\n"
           "                          close\n"
           "  --capture DIR           record the show offline: numbered PNG frames and soundtrack.wav in DIR,\n"
           "                          or one video with sound when the name ends in .mp4, .mkv or .webm (needs "
           "ffmpeg)\n"
           "  --fps N                 frames per second of show time (capture: 25, benchmark: 60)\n"
           "  --from, --to SECONDS    the part of the show to record, or to time\n"
           "  --scale N               every pixel as an N x N block, N from 1 to 8: the window's size, or the\n"
           "                          recorded frames' (320 x 240 times N; frames at 1, a video at 2 unless given)\n"
           "  --chroma 420|444        a video's colour: 420 (default) plays everywhere and, at an even scale, keeps\n"
           "                          every pixel's colour (each 2 x 2 colour cell lies inside one pixel's block);\n"
           "                          444 keeps it at any scale, for fewer players\n"
           "  --lossless              a video that keeps every pixel exactly (larger files)\n"
           "  --benchmark             draw every frame of the show as fast as possible and report the speed\n"
           "  --data DIR              read datas.pak from DIR (loose asset files: the working directory, then DIR)\n"
           "\n"
           "Every option that takes a value also takes it after an equals sign, as in --fps=30; -- ends the\n"
           "options. Without --data, datas.pak is looked for in the working directory, beside the program, in\n"
           "../share/velum from the program and in the installed data folder.\n";
}
