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
    int scale = 0;               // --scale N (1 to 8); 0: not given (a window then fits the desktop)
    std::string captureDir;
};

// Reads the arguments; false with `error` set for an unknown option or a bad value.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);

const char* UsageText();
