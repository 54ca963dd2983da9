// CommandLine: options for the show, offline capture and the benchmark.
#include "shell/CommandLine.h"

#include "shell/DemoSettings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Seconds (fractions allowed) between 0 and the end of the show, as whole milliseconds.
bool ReadSeconds(const char* text, uint32_t& milliseconds)
{
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text, &end);
    if (errno || end == text || *end || !std::isfinite(seconds) || seconds < 0 ||
        seconds * 1000 > DemoSettings::showEnd)
        return false;
    milliseconds = static_cast<uint32_t>(std::llround(seconds * 1000));
    return true;
}

// A whole number from `low` to `high`.
bool ReadCount(const char* text, long low, long high, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno || end == text || *end || n < low || n > high) return false;
    value = static_cast<uint32_t>(n);
    return true;
}

bool TakesValue(const std::string& name)
{
    for (const char* option : {"--start", "--from", "--to", "--fps", "--capture", "--scale", "--data"})
        if (name == option) return true;
    return false;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error)
{
    bool startGiven = false, fromGiven = false, scaleGiven = false, losslessGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // --name=value stands for --name value.
        std::string attached;
        bool hasAttached = false;
        const size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            hasAttached = true;
            arg.erase(equals);
            if (!TakesValue(arg)) {
                error = arg + " takes no value";
                return false;
            }
        }
        const char* value = hasAttached ? attached.c_str() : i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&](const char* what) {
            if (value) return true;
            error = arg + " needs " + what;
            return false;
        };
        auto taken = [&] {
            if (!hasAttached) ++i;
        };
        if (arg == "--help" || arg == "-h") {
            line.mode = CommandLine::Mode::Help;
        } else if (arg == "--version") {
            line.mode = CommandLine::Mode::Version;
        } else if (arg == "--window" || arg == "--fullscreen") {
            line.fullScreen = arg == "--fullscreen";
            line.chosen = true;
        } else if (arg == "--sound" || arg == "--mute") {
            line.sound = arg == "--sound";
            line.chosen = true;
        } else if (arg == "--start" || arg == "--from" || arg == "--to") {
            if (!needValue("a time in seconds")) return false;
            uint32_t ms = 0;
            if (!ReadSeconds(value, ms)) {
                error = arg + ": \"" + value + "\" is not a time between 0 and 366.5 seconds";
                return false;
            }
            if (arg == "--to")
                line.stop = ms;
            else
                line.start = ms;
            if (arg == "--from") fromGiven = true;
            if (arg == "--start") startGiven = true;
            taken();
        } else if (arg == "--fps") {
            if (!needValue("a number of frames per second")) return false;
            if (!ReadCount(value, 1, 1000, line.fps)) {
                error = std::string("--fps: \"") + value + "\" is not a number of frames per second (1 to 1000)";
                return false;
            }
            taken();
        } else if (arg == "--scale") {
            if (!needValue("a whole factor from 1 to 8")) return false;
            uint32_t factor = 0;
            if (!ReadCount(value, 1, 8, factor)) {
                error = std::string("--scale: \"") + value + "\" is not a whole factor from 1 to 8";
                return false;
            }
            line.scale = static_cast<int>(factor);
            scaleGiven = true;
            taken();
        } else if (arg == "--capture") {
            if (!needValue("a folder or a video file")) return false;
            line.mode = CommandLine::Mode::Capture;
            line.captureDir = value;
            taken();
        } else if (arg == "--data") {
            if (!needValue("a folder")) return false;
            line.dataFolder = value;
            taken();
        } else if (arg == "--lossless") {
            line.lossless = true;
            losslessGiven = true;
        } else if (arg == "--benchmark") {
            line.mode = CommandLine::Mode::Benchmark;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    const bool capture = line.mode == CommandLine::Mode::Capture;
    const bool benchmark = line.mode == CommandLine::Mode::Benchmark;
    if (!capture && !benchmark && (fromGiven || line.stop != 0xFFFFFFFF)) {
        error = "--from and --to go with --capture or --benchmark";
        return false;
    }
    if (startGiven && fromGiven) {
        error = "--start and --from both say where to begin: give one of them";
        return false;
    }
    if (line.start >= DemoSettings::showEnd) {
        error = std::string(fromGiven ? "--from" : "--start") + " at the end of the show (366.5 s) leaves no frame";
        return false;
    }
    if (line.stop != 0xFFFFFFFF && line.stop <= line.start) {
        error = "--to must come after the start: the range holds no frame";
        return false;
    }
    if (line.fps && !capture && line.mode != CommandLine::Mode::Benchmark) {
        error = "--fps goes with --capture or --benchmark";
        return false;
    }
    if (scaleGiven && line.mode == CommandLine::Mode::Benchmark) {
        error = "--scale goes with --capture or the show";
        return false;
    }
    if (losslessGiven && !capture) {
        error = "--lossless goes with --capture";
        return false;
    }
    return true;
}

const char* UsageText()
{
    return "usage: velum [--window|--fullscreen] [--sound|--mute] [--start SECONDS] [--scale N] [--data DIR]\n"
           "       velum --capture DIR|VIDEO.mp4|VIDEO.mkv|VIDEO.webm [--fps N] [--from SECONDS] [--to SECONDS]\n"
           "             [--scale N] [--lossless] [--data DIR]\n"
           "       velum --benchmark [--fps N] [--from SECONDS] [--to SECONDS]\n"
           "       velum --help | --version\n"
           "\n"
           "  --window, --fullscreen  show the demo in a window or filling the screen\n"
           "  --sound, --mute         play the soundtrack, or stay silent\n"
           "  --start SECONDS         begin at a later moment of the show\n"
           "  --capture DIR           record the show offline: numbered PNG frames and soundtrack.wav in DIR,\n"
           "                          or one video with sound when the name ends in .mp4, .mkv or .webm (needs "
           "ffmpeg)\n"
           "  --fps N                 frames per second of show time (capture: 25, benchmark: 60)\n"
           "  --from, --to SECONDS    the part of the show to record, or to time\n"
           "  --scale N               every pixel as an N x N block, N from 1 to 8: the window's size, or the\n"
           "                          recorded frames' (320 x 240 times N)\n"
           "  --lossless              a video that keeps every pixel exactly (larger files)\n"
           "  --benchmark             draw every frame of the show as fast as possible and report the speed\n"
           "  --data DIR              read datas.pak from DIR (loose asset files: the working directory, then DIR)\n"
           "\n"
           "Every option that takes a value also takes it after an equals sign, as in --fps=30.\n"
           "Without --data, datas.pak is looked for in the working directory, beside the program, in\n"
           "../share/velum from the program and in the installed data folder.\n";
}
