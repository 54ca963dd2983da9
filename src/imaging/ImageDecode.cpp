// Image::Load: a picture from memory, BMP or JPEG; and the block replacement both decoders use.
#include "imaging/ImageDecode.h"

#include <climits>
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

bool PictureSize(const uint8_t* data, uint32_t size, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!data) return false;
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        const auto word = [data](uint32_t at) {
            return static_cast<int32_t>(uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 |
                                        uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24);
        };
        width = word(18);
        height = word(22);
        if (height < 0) height = height == INT32_MIN ? INT32_MAX : -height;
        return width > 0 && height > 0;
    }
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    // The markers after the start of image, each with its length, up to the first start of frame.
    for (uint32_t at = 2; at + 4 <= size;) {
        if (data[at] != 0xFF) return false;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // no length
            at += 2;
            continue;
        }
        const uint32_t length = uint32_t{data[at + 2]} << 8 | data[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > size) return false;
            height = int32_t{data[at + 5]} << 8 | data[at + 6];
            width = int32_t{data[at + 7]} << 8 | data[at + 8];
            return width > 0 && height > 0;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2) return false;  // no frame before the image data
        at += 2 + length;
    }
    return false;
}

int32_t Image::Load(const uint8_t* data, uint32_t size)
{
    ClearError();
    // A block that starts with "BM" is a bitmap: its own decoder gives the verdict and the message.
    if (data && size >= 2 && data[0] == 'B' && data[1] == 'M') return LoadBmp(data, size);
    return LoadJpeg(data, size);  // anything else is not a BMP: the JPEG decoder's verdict stands
}
