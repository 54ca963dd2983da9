// Image::Load: a picture from memory, BMP or JPEG; and the block replacement both decoders use.
#include "imaging/ImageDecode.h"

#include <new>

#include "imaging/Image.h"

bool AdoptPixels(Image& image, std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height)
{
    if (!pixels || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > 0x7FFFFFFFu)
        return false;
    std::unique_ptr<int32_t[]> rows(new (std::nothrow) int32_t[static_cast<size_t>(height)]);
    if (!rows) return false;
    for (int32_t y = 0; y < height; ++y) rows[y] = y * width;
    image.pixels = std::move(pixels);
    image.rowOffsets = std::move(rows);
    image.width = width;
    image.height = height;
    image.byteSize = width * height * 4;
    return true;
}

bool ReplacePixels(Image& image, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > 0x7FFFFFFFu)
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    return AdoptPixels(image, std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[count]), width, height);
}

int32_t Image::Load(const uint8_t* data, uint32_t size)
{
    ClearError();
    // A block that starts with "BM" is a bitmap: its own decoder gives the verdict and the message.
    if (data && size >= 2 && data[0] == 'B' && data[1] == 'M') return LoadBmp(data, size);
    return LoadJpeg(data, size);  // anything else is not a BMP: the JPEG decoder's verdict stands
}
