// JPEG decoding: memory source, error manager, DecodeJpeg and Image::LoadJpeg.
#include "imaging/JpegDecoder.h"

#include <cstring>
#include <new>

#include "imaging/Image.h"
#include "imaging/ImageDecode.h"
#include "imaging/ImagingMessages.h"
#include "imaging/JpegErrorManager.h"

namespace {

struct MemorySource {
    jpeg_source_mgr pub;  // first: the library sees only this part
    boolean startOfFile;
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<MemorySource*>(cinfo->src)->startOfFile = TRUE;
}

// The whole block was handed over at the start: asking for more means the data ended early.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    ERREXIT(cinfo, JERR_INPUT_EMPTY);
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) return;
    jpeg_source_mgr* source = cinfo->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        source->fill_input_buffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) { }

void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    ShowImagingMessage(text, "JPEG Error");
}

// Rows as red, green, blue bytes (grey samples repeated).
void StoreRgb(uint8_t* out, const JSAMPLE* in, size_t width, int components)
{
    if (components == 3) {
        std::memcpy(out, in, width * 3);
    } else {
        for (size_t x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
    }
}

// Rows as pixel words 0x00RRGGBB (alpha byte 0).
void StoreWords(uint32_t* out, const JSAMPLE* in, size_t width, int components)
{
    if (components == 3) {
        for (size_t x = 0; x < width; ++x, in += 3) out[x] = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
    } else {
        for (size_t x = 0; x < width; ++x) out[x] = uint32_t{in[x]} * 0x010101u;
    }
}

// Colour rows decoded straight into pixel words: bytes blue, green, red and a fourth the library may fill with
// anything, cleared here; the colours are those of an RGB decode.
void ClearFourthBytes(uint32_t* words, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)  // blocks of a fixed length, which the compiler turns into vector steps
        for (size_t k = 0; k < 8; ++k) words[i + k] &= 0x00FFFFFFu;
    for (; i < count; ++i) words[i] &= 0x00FFFFFFu;
}

// Decodes into a new[] block of `perPixel` elements T a pixel, each row written by store(row
// start, samples, width, components); with `direct`, colour pictures are decoded into the block itself (T a
// pixel word). Holds only plain C data: a fatal error jumps back into this frame.
template <class T>
T* DecodeToBuffer(const uint8_t* data, uint32_t size, int32_t& width, int32_t& height, size_t perPixel,
                  void (*store)(T*, const JSAMPLE*, size_t, int), bool direct = false)
{
    width = 0;
    height = 0;
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof(cinfo));
    JpegErrorManager errors;
    cinfo.err = JpegInstallErrors(errors);
    T* volatile buffer = nullptr;
    if (setjmp(errors.recovery)) {  // a fatal library error, already shown
        jpeg_destroy_decompress(&cinfo);
        delete[] buffer;
        width = 0;
        height = 0;
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    JpegMemorySource(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.image_width > static_cast<JDIMENSION>(kMaxPictureSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxPictureSide))
        ERREXIT1(&cinfo, JERR_IMAGE_TOO_BIG, kMaxPictureSide);
#ifdef JCS_EXTENSIONS
    direct = direct && sizeof(T) == 4 && cinfo.out_color_space == JCS_RGB;
    if (direct) cinfo.out_color_space = JCS_EXT_BGRX;
#else
    direct = false;
#endif
    jpeg_start_decompress(&cinfo);
    const int components = direct ? 3 : cinfo.out_color_components;
    if (components != 3 && components != 1)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);  // four-component (CMYK) pictures are refused
    const size_t w = cinfo.output_width;
    const size_t h = cinfo.output_height;
    buffer = new (std::nothrow) T[w * h * perPixel];
    if (!buffer) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    if (direct) {
        while (cinfo.output_scanline < cinfo.output_height) {
            T* start = buffer + static_cast<size_t>(cinfo.output_scanline) * w;
            JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(start)};
            if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EMPTY);
            ClearFourthBytes(reinterpret_cast<uint32_t*>(start), w);
        }
    } else {
        JSAMPARRAY row = cinfo.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 static_cast<JDIMENSION>(w * components), 1);
        while (cinfo.output_scanline < cinfo.output_height) {
            if (jpeg_read_scanlines(&cinfo, row, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EMPTY);
            store(buffer + (cinfo.output_scanline - 1) * w * perPixel, row[0], w, components);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return buffer;
}

}  // namespace

jpeg_error_mgr* JpegInstallErrors(JpegErrorManager& manager)
{
    jpeg_std_error(&manager.pub);
    manager.pub.error_exit = JpegFatalError;
    manager.pub.output_message = OutputMessage;
    return &manager.pub;
}

void JpegFatalError(jpeg_common_struct* cinfo)
{
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    ShowImagingMessage(text, "JPEG Fatal Error");
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->recovery, 1);
}

void JpegMemorySource(jpeg_decompress_struct* cinfo, const uint8_t* data, uint32_t size)
{
    if (!cinfo->src) {
        cinfo->src = static_cast<jpeg_source_mgr*>(
            cinfo->mem->alloc_small(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    }
    MemorySource* source = reinterpret_cast<MemorySource*>(cinfo->src);
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->pub.next_input_byte = data;
    source->pub.bytes_in_buffer = data ? size : 0;
    source->startOfFile = TRUE;
}

std::unique_ptr<uint8_t[]> DecodeJpeg(const uint8_t* data, uint32_t size, int32_t& width, int32_t& height)
{
    return std::unique_ptr<uint8_t[]>(DecodeToBuffer<uint8_t>(data, size, width, height, 3, StoreRgb));
}

int32_t Image::LoadJpeg(const uint8_t* data, uint32_t size)
{
    ClearError();
    int32_t w = 0;
    int32_t h = 0;
    // Straight into the pixel words: the same colours as DecodeJpeg's bytes, without the bytes.
    std::unique_ptr<uint32_t[]> words(DecodeToBuffer<uint32_t>(data, size, w, h, 1, StoreWords, true));
    if (!words) {
        SetError("Not a JPEG file");
        return 0;
    }
    if (!AdoptPixels(*this, std::move(words), w, h)) {  // the image keeps its old blocks and size
        SetError("Not enought memory to convert form JPEG");
        return 0;
    }
    return 1;
}
