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

bool ReadCount(const char* text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text, &end, 10);
    if (errno || end == text || *end || n < 1 || n > 1000) return false;
    value = static_cast<uint32_t>(n);
    return true;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error)
{
    bool fromGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&](const char* what) {
            if (value) return true;
            error = arg + " needs " + what;
            return false;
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
            ++i;
        } else if (arg == "--fps") {
            if (!needValue("a number of frames per second")) return false;
            if (!ReadCount(value, line.fps)) {
                error = std::string("--fps: \"") + value + "\" is not a number of frames per second (1 to 1000)";
                return false;
            }
            ++i;
        } else if (arg == "--scale") {
            if (!needValue("a whole factor")) return false;
            uint32_t factor = 0;
            if (!ReadCount(value, factor) || factor > 8) {
                error = std::string("--scale: \"") + value + "\" is not a whole factor from 1 to 8";
                return false;
            }
            line.scale = static_cast<int>(factor);
            ++i;
        } else if (arg == "--capture") {
            if (!needValue("a folder")) return false;
            line.mode = CommandLine::Mode::Capture;
            line.captureDir = value;
            ++i;
        } else if (arg == "--benchmark") {
            line.mode = CommandLine::Mode::Benchmark;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (line.mode != CommandLine::Mode::Capture && (fromGiven || line.stop != 0xFFFFFFFF)) {
        error = "--from and --to go with --capture";
        return false;
    }
    if (line.stop != 0xFFFFFFFF && line.stop <= line.start) {
        error = "--to must come after the start";
        return false;
    }
    if (line.fps && line.mode != CommandLine::Mode::Capture && line.mode != CommandLine::Mode::Benchmark) {
        error = "--fps goes with --capture or --benchmark";
        return false;
    }
    return true;
}

const char* UsageText()
{
    return "usage: velum [--window|--fullscreen] [--sound|--mute] [--start SECONDS] [--scale N]\n"
           "       velum --capture DIR|VIDEO.mp4|VIDEO.mkv [--fps N] [--from SECONDS] [--to SECONDS]\n"
           "       velum --benchmark [--fps N]\n"
           "       velum --help | --version\n"
           "\n"
           "  --window, --fullscreen  show the demo in a window or filling the screen\n"
           "  --sound, --mute         play the soundtrack, or stay silent\n"
           "  --start SECONDS         begin at a later moment of the show\n"
           "  --scale N               a window N times the picture's size, N from 1 to 8\n"
           "  --capture DIR           record the show offline: numbered PNG frames and soundtrack.wav in DIR,\n"
           "                          or one video with sound when the name ends in .mp4 or .mkv (needs ffmpeg)\n"
           "  --fps N                 frames per second of show time (capture: 25, benchmark: 60)\n"
           "  --from, --to SECONDS    the part of the show to record\n"
           "  --benchmark             draw every frame of the show as fast as possible and report the speed\n"
           "\n"
           "datas.pak and loose asset files are read from the working directory.\n";
}
