// GreetingTexts: the greetings part's table of 21 texts; records 2 … 20 thank the free projects the
// show is built on. Every text uses only characters of the glyph sheet, 4 to 11 of them.
#pragma once

constexpr int kGreetingCount = 21;
constexpr int kGreetingRecordSize = 255;

constexpr char kGreetingTexts[kGreetingCount][kGreetingRecordSize] = {
    " ",        " ",       "zlib",   "libjpeg", "SDL2",       "mpg123", "LAME",
    "FreeType", "Debian",  "GNU/Linux", "CMake", "pixman",     "Ninja",  "GoogleTest",
    "DejaVu",   "libpng",  "FFmpeg", "ImageMagick", "LLVM/Clang", "Xvfb", "xdotool",
};
