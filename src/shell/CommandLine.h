// CommandLine: the program's options.
#pragma once

#include <cstdint>
#include <string>

struct CommandLine {
    enum class Mode { Show, Capture, Benchmark, Help, Version } mode = Mode::Show;
    bool chosen = false;  // --window/--fullscreen/--sound/--mute given: no setup dialog
    int32_t fullScreen = 0;
    int32_t sound = 1;
    uint32_t start = 0;          // demo time of the first frame, in milliseconds
    uint32_t stop = 0xFFFFFFFF;  // capture: the first demo time not recorded
    uint32_t fps = 0;            // 0: the mode's default
    int scale = 0;               // --scale N (1 to 8); 0: not given (a capture is then at 1, a window fits the desktop)
    bool lossless = false;       // capture: a video that keeps every pixel exactly
    std::string captureDir;
    std::string dataFolder;  // --data: the folder holding datas.pak, instead of looking for it
};

// Reads the arguments; false with `error` set for an unknown option, a bad value or a range that holds no frame.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

const char* UsageText();
