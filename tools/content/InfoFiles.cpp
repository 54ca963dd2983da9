// InfoFiles: the file_id.diz and velum.nfo texts, with DOS line ends as such files have.
#include "Generators.h"

#include <sstream>

namespace {

// Copies the text once and puts a carriage return before each line feed, so a, \n, b (three
// characters) comes out as a, \r, \n, b (four). The texts passed in must keep bare \n: a row
// already ending in \r\n would gain a second \r. An empty text gives an empty string; a null
// pointer is not allowed, as it is read at once.
std::string WithDosLineEnds(const char* text)
{
    std::string out;
    // The first zero byte ends the copy, so a \0 inside a text would cut off the rest.
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

}  // namespace

// Adjacent literals join into one string, so a row that loses its \n runs into the next one. Rows
// stay under 45 columns, the customary width of a file_id.diz. The 366 here is the 366.5 of
// velum.nfo without its half, so a new running time means editing both.
std::string FileIdDiz()
{
    return WithDosLineEnds("      V E L U M  -  a veil of light\n"
                           "  a 366 second software-rendered demo\n"
                           "     320x240, 2D effects and 3D scenes,\n"
                           "  every pixel drawn by the processor\n"
                           "\n"
                           "     code, graphics, music by Velum\n");
}

// The running time (given twice), options, keys and file names are plain words with no constant
// behind them, so they must be changed by hand when the program changes.
std::string VelumNfo()
{
    // The first \n leaves an empty row above the lettering. The letters line up only in a
    // fixed-width font, and plain ASCII keeps the text the same in DOS code pages and UTF-8.
    return WithDosLineEnds("\n"
                           "    ##   ##  ######  ##      ##   ##  ##   ##\n"
                           "    ##   ##  ##      ##      ##   ##  ### ###\n"
                           "     ## ##   ####    ##      ##   ##  ## # ##\n"
                           "     ## ##   ##      ##      ##   ##  ##   ##\n"
                           "      ###    ######  ######   #####   ##   ##\n"
                           "\n"
                           "                 a veil of light\n"
                           "\n"
                           "  ------------------------------------------------------------\n"
                           "\n"
                           "  WHAT IT IS\n"
                           "\n"
                           "    A demo: 366.5 seconds of pictures, 3D scenes and music,\n"
                           "    drawn at 320x240 in 32 bits by the processor alone, in\n"
                           "    step with its soundtrack. Flowers, a falcon, fruit, a\n"
                           "    city at night, a red drink and the long shadow of war.\n"
                           "\n"
                           "  MADE BY\n"
                           "\n"
                           "    Velum - code, graphics and music.\n"
                           "    Every picture, scene, font and note of music is made by\n"
                           "    our own tools; the text is set in the DejaVu fonts.\n"
                           "\n"
                           "  HOW TO RUN IT\n"
                           "\n"
                           "    Keep datas.pak in the working folder and start velum.\n"
                           "    A small window asks for full screen and sound; press\n"
                           "    start. The show ends by itself after 366.5 seconds.\n"
                           "    velum --window --sound (or --fullscreen, --mute) skips\n"
                           "    the window; velum --help lists every option.\n"
                           "    Any asset in datas.pak can be replaced by a loose file\n"
                           "    at the same path (for example data/gfx/loading.jpg).\n"
                           "\n"
                           "  KEYS\n"
                           "\n"
                           "    Escape       leave the show\n"
                           "    Alt+Enter    switch between window and full screen\n"
                           "    Space        save the current frame as shootN.jpg\n"
                           "\n"
                           "  REQUIREMENTS\n"
                           "\n"
                           "    Any processor of this century, 64 MB of memory, a\n"
                           "    display of 320x240 or more and, for the music, a sound\n"
                           "    device. No graphics card is needed.\n"
                           "\n"
                           "  THANKS\n"
                           "\n"
                           "    To the free projects this show is built on: zlib,\n"
                           "    libjpeg, SDL, mpg123, LAME, FreeType, the DejaVu fonts,\n"
                           "    Debian, GNU, CMake, Ninja, pixman, GoogleTest and more.\n"
                           "\n");
}
