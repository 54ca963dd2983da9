// PNG output through libpng; its errors jump back into WriteRows, so that frame holds only plain C data.
#include "imaging/PngWriter.h"

#include <csetjmp>
#include <png.h>

#include <vector>

namespace {

// Turns 32-bit pixel words into an RGB PNG stream one row at a time. WritePng checks the
// arguments, owns the row buffer and the libpng structs, and frees them whether or not WriteRows
// succeeds; WriteRows makes the libpng calls in the order header, rows, end.
bool WriteRows(png_structp png, png_infop info, FILE* file, const uint32_t* pixels, int32_t width, int32_t height,
               int level, uint8_t* row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A negative level keeps libpng's own default.
    if (level >= 0) png_set_compression_level(png, level);
    png_write_info(png, info);
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* s = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            // 0x00FF8040 becomes the bytes FF, 80, 40; the casts drop the higher bits.
            row[3 * x] = static_cast<uint8_t>(s[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(s[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(s[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

bool WritePng(FILE* file, const uint32_t* pixels, int32_t width, int32_t height, PngCompression compression)
{
    if (!file || !pixels || width <= 0 || height <= 0) return false;
    // Allocated before any libpng struct exists, so a throw here leaks nothing, and outside
    // WriteRows, where a jump would skip its destructor.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    const bool written = info &&
        WriteRows(png, info, file, pixels, width, height, compression == PngCompression::Fast ? 3 : -1, row.data());
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return written;
}
