// Fuzz target: JPEG decoding, with a dictionary of markers (fuzz/fuzz_image_jpeg.dict). The decoder
// to bytes and the load into an image must agree on every input: both fail, or both give the same
// size, within the size cap, and the same colours.
#include <cstddef>
#include <cstdint>

#include "ImageFuzzCheck.h"
#include "imaging/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImagingMessageHandler(IgnoreMessage);
    int32_t width = 0, height = 0;
    const std::unique_ptr<uint8_t[]> rgb = DecodeJpeg(data, static_cast<uint32_t>(size), width, height);
    Image image(4, 3);
    Pattern(image);
    const int32_t loaded = image.LoadJpeg(data, static_cast<uint32_t>(size));
    CheckLoad(image, loaded);
    Require((rgb != nullptr) == (loaded == 1));
    if (!rgb) return 0;
    Require(width == image.width && height == image.height);
    Require(width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = rgb.get() + static_cast<size_t>(y) * width * 3;
        const uint32_t* row = image.pixels.get() + image.RowOffset(y);
        for (int32_t x = 0; x < width; ++x, in += 3)
            Require((row[x] & 0xFFFFFFu) == ((uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2]));
    }
    return 0;
}
