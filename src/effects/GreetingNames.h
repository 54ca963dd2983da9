// The greeting texts: two blank slots, then thanks to the free projects the show is built on.
#pragma once

#include <cstdint>

namespace greetings {

constexpr int32_t kRecordCount = 21;
constexpr int32_t kRecordSize = 255;

// One zero-terminated text per 1050 ms slot, in the glyph sheet's character set.
constexpr char kTexts[kRecordCount][kRecordSize] = {
    " ",        " ",      "zlib",        "libjpeg", "SDL2",     "mpg123",     "LAME",
    "FreeType", "Debian", "GNU Project", "CMake",   "pixman",   "GoogleTest", "Linux",
    "GCC Team", "Clang",  "Xorg",        "FFmpeg",  "Valgrind", "libpng",     "Ninja",
};

}  // namespace greetings
