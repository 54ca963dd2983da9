// CommandLine: the program's options.
#pragma once

#include <cstdint>
#include <string>

// What --capture writes, from the name's suffix (in any letter case).
enum class CaptureKind {
    Folder,    // no suffix of a video or picture format: a folder of PNG frames and soundtrack.wav
    Mp4,       // .mp4
    Matroska,  // .mkv
    WebM,      // .webm
    Refused,   // the suffix of a video or picture format the program does not write (.avi, .mov, .gif, .png, ...)
};

CaptureKind CaptureKindOf(const std::string& path);

// The colour resolution of a (not lossless) video.
enum class Chroma {
    Default,  // 4:2:0: the one every player and browser decodes
    Full,     // 4:4:4 (--chroma 444): every pixel's colour kept at any scale, for fewer players
};

struct CommandLine {
    enum class Mode { Show, Capture, Benchmark, Help, Version } mode = Mode::Show;
    bool chosen = false;  // --window/--fullscreen/--sound/--mute given: no setup dialog
    int32_t fullScreen = 0;
    int32_t sound = 1;           // capture: 0 (--mute) records no soundtrack
    uint32_t start = 0;          // demo time of the first frame, in milliseconds
    uint32_t stop = 0xFFFFFFFF;  // capture: the first demo time not recorded
    uint32_t fps = 0;            // 0: the mode's default
    int scale = 0;  // --scale N (1 to 8); 0: not given (frames then at 1, a video at 2, a window fits the desktop)
    bool lossless = false;  // capture: a video that keeps every pixel exactly
    Chroma chroma = Chroma::Default;
    std::string captureDir;
    CaptureKind captureKind = CaptureKind::Folder;
    std::string dataFolder;  // --data: the folder holding datas.pak, instead of looking for it
    bool loop = false;       // --loop: the show again and again until Escape, a close or an interrupt
};

// Reads the arguments; false with `error` set (naming the option) for an unknown or repeated option, a bad or empty
// value, options that contradict each other or a range that holds no frame. "--" ends the options; the program
// takes no other arguments.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

// The whole help (--help).
const char* UsageText();

// The one line printed with an error of the command line, before "Try 'velum --help' for more information.".
const char* UsageLine();
