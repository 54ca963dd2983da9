// JPEG writer: WriteJpegFile through the libjpeg compressor, and Image::SaveJpeg.
#include "imaging/JpegWriter.h"

#include <cstring>
#include <new>

#include "imaging/Image.h"
#include "imaging/JpegErrorManager.h"

int32_t WriteJpegFile(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t quality)
{
    if (!path || !rgb || width <= 0 || height <= 0) return 0;
    // Only plain C data in this frame: a fatal library error jumps back into it.
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof(cinfo));
    JpegErrorManager errors;
    cinfo.err = JpegInstallErrors(errors);
    FILE* volatile file = nullptr;
    if (setjmp(errors.recovery)) {  // already shown in the "JPEG Fatal Error" box
        jpeg_destroy_compress(&cinfo);
        if (file) {  // an incomplete picture is no screenshot
            std::fclose(file);
            std::remove(path);
        }
        return 0;
    }
    jpeg_create_compress(&cinfo);
    file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "JpegFile :\nCan't open %s\n", path);
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(rgb + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);  // a write error is fatal here and removes the file
    jpeg_destroy_compress(&cinfo);
    FILE* done = file;
    file = nullptr;
    if (std::fclose(done) != 0) {
        std::remove(path);
        return 0;
    }
    return 1;
}

// 1 when the file was written; 0 with errorText set when the buffer cannot be allocated or no file
// was written (a folder that does not exist, a full disk, a fatal library error).
int32_t Image::SaveJpeg(const char* path, int32_t quality)
{
    ClearError();
    auto fail = [&](const char* format) {
        char text[300];
        std::snprintf(text, sizeof(text), format, path ? path : "");
        SetError(text);
        return 0;
    };
    const size_t count = IsUsable() ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[count * 3 + 1]);
    if (!rgb) return fail("Can't loading %s");
    const uint32_t* in = pixels.get();
    uint8_t* out = rgb.get();
    for (size_t i = 0; i < count; ++i, out += 3) {  // red, green, blue; the alpha byte is dropped
        out[0] = static_cast<uint8_t>(in[i] >> 16);
        out[1] = static_cast<uint8_t>(in[i] >> 8);
        out[2] = static_cast<uint8_t>(in[i]);
    }
    if (!WriteJpegFile(path, rgb.get(), count ? width : 0, count ? height : 0, quality & 0xFF))
        return fail("Can't write %s");
    return 1;
}
