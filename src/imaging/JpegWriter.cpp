// JPEG writer: EncodeJpeg through the libjpeg compressor into memory, WriteJpegFile, and Image::SaveJpeg.
#include "imaging/JpegWriter.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/Image.h"
#include "imaging/ImagingMessages.h"
#include "imaging/JpegErrorManager.h"

namespace {

// The library's buffer copied into `jpeg` and freed; false when memory ran out. A function of its own: the frame
// that calls setjmp catches nothing (WebAssembly's exception handling cannot share a frame with it), not inlined.
[[gnu::noinline]] bool TakeOutput(unsigned char* done, unsigned long size, std::vector<uint8_t>& jpeg)
{
    try {
        jpeg.assign(done, done + size);
    } catch (const std::bad_alloc&) {
        std::free(done);
        return false;
    }
    std::free(done);
    return true;
}

}  // namespace

bool EncodeJpeg(const uint8_t* rgb, int32_t width, int32_t height, int32_t quality, std::vector<uint8_t>& jpeg)
{
    jpeg.clear();
    if (!rgb || width <= 0 || height <= 0) return false;
    // Only plain C data in this frame: a fatal library error jumps back into it.
    jpeg_compress_struct cinfo;
    std::memset(&cinfo, 0, sizeof(cinfo));
    JpegErrorManager errors;
    cinfo.err = JpegInstallErrors(errors);
    unsigned char* volatile output = nullptr;  // the memory destination's buffer, ours once handed over
    unsigned long outputSize = 0;
    if (setjmp(errors.recovery)) {  // already shown in the "JPEG Fatal Error" box
        jpeg_destroy_compress(&cinfo);
        std::free(output);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, const_cast<unsigned char**>(&output), &outputSize);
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
    jpeg_finish_compress(&cinfo);  // hands over the buffer and its size
    jpeg_destroy_compress(&cinfo);
    unsigned char* done = output;
    output = nullptr;
    return TakeOutput(done, outputSize, jpeg);
}

int32_t WriteJpegFile(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t quality)
{
    if (!path) return 0;
    std::vector<uint8_t> jpeg;
    if (!EncodeJpeg(rgb, width, height, quality, jpeg)) return 0;
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "JpegFile :\nCan't open %s\n", path);
        return 0;
    }
    const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), file) == jpeg.size();
    if (std::fclose(file) != 0 || !written) {
        // Shown as the library shows a failed write (a full disk); an incomplete picture is no screenshot.
        jpeg_error_mgr library;
        jpeg_std_error(&library);
        ShowImagingMessage(library.jpeg_message_table[JERR_FILE_WRITE], "JPEG Fatal Error");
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
