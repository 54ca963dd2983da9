// Packing: JPEG encoding in memory through libjpeg, and the archive through the program's PackWriter.
#include "Packing.h"

#include "imaging/Image.h"
#include "storage/PackWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

// The encoder's state that outlives a jump: a fatal library error jumps back with the library's message.
struct EncoderState {
    jpeg_error_mgr manager;
    std::jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];
    unsigned char* output = nullptr;  // the memory destination's buffer
    unsigned long outputSize = 0;
};

void ExitToEncoder(j_common_ptr cinfo)
{
    EncoderState* errors = reinterpret_cast<EncoderState*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->recovery, 1);
}

void IgnoreMessage(j_common_ptr) { }

// Baseline JPEG of rgb rows with the library's defaults at `quality`: the same settings, and so the
// same bytes, as the program's screenshot writer. Only plain C data in this frame (longjmp).
bool EncodeRgb(const uint8_t* rgb, int width, int height, int quality, std::vector<uint8_t>& jpeg, std::string& error)
{
    jpeg_compress_struct cinfo;
    EncoderState errors;
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ExitToEncoder;
    errors.manager.output_message = IgnoreMessage;
    if (setjmp(errors.recovery)) {
        // The memory destination's buffer is handed over only when the picture is complete, so a
        // failure (which only running out of memory can cause) leaves it to the process's end.
        jpeg_destroy_compress(&cinfo);
        error = std::string("JPEG encoding failed: ") + errors.message;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &errors.output, &errors.outputSize);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(rgb + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);  // hands over the buffer and its size
    jpeg_destroy_compress(&cinfo);
    jpeg.assign(errors.output, errors.output + errors.outputSize);
    std::free(errors.output);
    return true;
}

}  // namespace

bool EncodePicture(const Image& image, int quality, std::vector<uint8_t>& jpeg, std::string& error)
{
    if (!image.IsUsable()) {
        error = "no picture to encode";
        return false;
    }
    const size_t count = size_t(image.width) * size_t(image.height);
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = image.pixels[i];
        rgb[i * 3] = uint8_t(p >> 16);
        rgb[i * 3 + 1] = uint8_t(p >> 8);
        rgb[i * 3 + 2] = uint8_t(p);
    }
    return EncodeRgb(rgb.data(), image.width, image.height, quality, jpeg, error);
}

bool WriteArchive(const std::string& path, const std::vector<ContentEntry>& entries, std::string& error)
{
    std::vector<PackEntry> pack;
    pack.reserve(entries.size());
    for (const ContentEntry& entry : entries) pack.push_back(PackEntry{entry.name, entry.data});
    return WritePackArchive(path, pack, error);
}
