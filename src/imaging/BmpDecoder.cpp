// Image::LoadBmp: Windows bitmaps, uncompressed 1, 4, 8 and 24 bits, RLE8 and RLE4, read through a MemoryReader.
#include <cstdlib>
#include <cstring>

#include "imaging/Image.h"
#include "imaging/ImageDecode.h"
#include "imaging/JpegDecoder.h"
#include "imaging/MemoryReader.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

struct BmpHeader {
    uint16_t signature = 0;
    uint32_t fileSize = 0;         // not used
    uint16_t reserved1 = 0;        // not used
    uint16_t reserved2 = 0;        // not used
    uint32_t pixelDataOffset = 0;  // gives the palette size
    uint32_t infoSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;  // negative: rows stored top first
    uint16_t planes = 0;  // not used
    uint16_t bitsPerPixel = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;         // not used
    uint32_t xResolution = 0;       // not used
    uint32_t yResolution = 0;       // not used
    uint32_t coloursUsed = 0;       // not used: the pixel data offset gives the palette size
    uint32_t importantColours = 0;  // not used
};

void ReadHeader(MemoryReader& reader, BmpHeader& h)
{
    reader.ReadWord(h.signature);
    reader.ReadDword(h.fileSize);
    reader.ReadWord(h.reserved1);
    reader.ReadWord(h.reserved2);
    reader.ReadDword(h.pixelDataOffset);
    reader.ReadDword(h.infoSize);
    reader.ReadDword(h.width);
    reader.ReadDword(h.height);
    reader.ReadWord(h.planes);
    reader.ReadWord(h.bitsPerPixel);
    reader.ReadDword(h.compression);
    reader.ReadDword(h.imageSize);
    reader.ReadDword(h.xResolution);
    reader.ReadDword(h.yResolution);
    reader.ReadDword(h.coloursUsed);
    reader.ReadDword(h.importantColours);
}

enum class BmpVariant { Plain, Rle8, Rle4, Unsupported };

BmpVariant ChooseVariant(const BmpHeader& h)
{
    if (h.compression == 0 &&
        (h.bitsPerPixel == 1 || h.bitsPerPixel == 4 || h.bitsPerPixel == 8 || h.bitsPerPixel == 24))
        return BmpVariant::Plain;
    if (h.compression == 1 && h.bitsPerPixel == 8) return BmpVariant::Rle8;
    if (h.compression == 2 && h.bitsPerPixel == 4) return BmpVariant::Rle4;
    return BmpVariant::Unsupported;
}

// Up to 256 palette colours; an index beyond them is black.
struct Palette {
    uint32_t colours[256] = {};
    uint32_t count = 0;
    uint32_t operator[](uint32_t index) const { return index < count ? colours[index] : 0; }
};

// Entries (pixel data offset - start) / 4 follow the headers; the pixel data comes right after them.
void ReadPalette(MemoryReader& reader, uint32_t start, uint32_t pixelDataOffset, Palette& palette)
{
    const uint32_t entries = pixelDataOffset > start ? (pixelDataOffset - start) / 4 : 0;
    palette.count = entries < 256 ? entries : 256;
    for (uint32_t i = 0; i < palette.count; ++i) {
        uint8_t b, g, r, unused;
        reader.ReadByte(b);
        reader.ReadByte(g);
        reader.ReadByte(r);
        reader.ReadByte(unused);  // the fourth byte is dropped
        palette.colours[i] = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
    reader.Skip((entries - palette.count) * 4);
}

void DecodePlain(MemoryReader& reader, Image& image, uint32_t bits, bool topDown, const Palette& palette)
{
    const int32_t width = image.width;
    const int32_t height = image.height;
    const uint32_t rowBytes = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
    const uint32_t usedBytes = (static_cast<uint32_t>(width) * bits + 7) / 8;
    for (int32_t r = 0; r < height; ++r) {
        const int32_t y = topDown ? r : height - 1 - r;
        uint32_t* d = image.pixels.get() + image.rowOffsets[y];
        if (reader.Remaining() == 0) {  // the data ended: what is missing reads as zero bytes
            const uint32_t fill = bits == 24 ? 0 : palette[0];
            for (int32_t x = 0; x < width; ++x) d[x] = fill;
            continue;
        }
        uint8_t byte = 0;
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                if ((x & 7) == 0) reader.ReadByte(byte);
                d[x] = palette[(byte >> (7 - (x & 7))) & 1];  // leftmost pixel in the top bit
                break;
            case 4:
                if ((x & 1) == 0) reader.ReadByte(byte);
                d[x] = palette[(x & 1) ? (byte & 0x0F) : (byte >> 4)];
                break;
            case 8:
                reader.ReadByte(byte);
                d[x] = palette[byte];
                break;
            default: {
                uint8_t b, g, rd;
                reader.ReadByte(b);
                reader.ReadByte(g);
                reader.ReadByte(rd);
                d[x] = (uint32_t{rd} << 16) | (uint32_t{g} << 8) | b;
            }
            }
        }
        reader.Skip(rowBytes - usedBytes);  // rows are padded to four bytes
    }
}

// Run-length codes from the bottom row up; pixels a code puts outside the image are dropped and
// pixels no code reaches stay black.
void DecodeRle(MemoryReader& reader, Image& image, bool fourBits, const Palette& palette)
{
    const int32_t width = image.width;
    std::memset(image.pixels.get(), 0, static_cast<size_t>(width) * static_cast<size_t>(image.height) * 4);
    int32_t x = 0;
    int32_t y = image.height - 1;
    auto put = [&](int32_t px, uint32_t index) {
        if (px >= 0 && px < width)
            image.pixels[static_cast<size_t>(image.rowOffsets[y]) + static_cast<size_t>(px)] = palette[index];
    };
    for (;;) {
        uint8_t count = 0;
        uint8_t value = 0;
        reader.ReadByte(count);
        reader.ReadByte(value);
        if (count > 0) {  // encoded run
            for (int32_t i = 0; i < count; ++i)
                put(x + i, fourBits ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            if (--y < 0) break;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta: right by dx, up by dy
            uint8_t dx = 0;
            uint8_t dy = 0;
            reader.ReadByte(dx);
            reader.ReadByte(dy);
            x += dx;
            y -= dy;
            if (y < 0) break;    // rows only ever go up: nothing more can be stored
        } else if (!fourBits) {  // absolute run of `value` indices, padded to two bytes
            for (int32_t i = 0; i < value; ++i) {
                uint8_t index = 0;
                reader.ReadByte(index);
                put(x + i, index);
            }
            if (value & 1) reader.Skip(1);
            x += value;
        } else {  // absolute run of nibbles, one 16-bit word per four pixels
            uint16_t word = 0;
            for (int32_t i = 0; i < value; ++i) {
                if ((i & 3) == 0) reader.ReadWord(word);
                static const int kShift[4] = {4, 0, 12, 8};  // high, low nibble of byte 0, then of byte 1
                put(x + i, (word >> kShift[i & 3]) & 0x0F);
            }
            x += value;
        }
        // Past the right edge nothing more of this line is stored; only an end-of-line code or a
        // delta leaves it (encoders write the row padding as pixels, then end the line).
        if (x > width) x = width;
    }
}

}  // namespace

int32_t Image::LoadBmp(const uint8_t* data, uint32_t size)
{
    ClearError();
    MemoryReader reader(data, size);
    BmpHeader h;
    ReadHeader(reader, h);
    if (h.signature != 0x4D42) {
        SetError("Not a BMP file !");
        return 0;
    }
    // Every check comes before the image is touched: a refused file leaves it as it was.
    const BmpVariant variant = ChooseVariant(h);
    const int32_t width = static_cast<int32_t>(h.width);
    const int32_t signedHeight = static_cast<int32_t>(h.height);
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -int64_t{signedHeight} : signedHeight;
    if (variant == BmpVariant::Unsupported || h.infoSize < kInfoHeaderSize ||
        (topDown && variant != BmpVariant::Plain)) {
        SetError("Unsupported BMP format");
        return 0;
    }
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        SetError("Unsupported BMP size");
        return 0;
    }
    // Larger info headers (V4, V5) only add fields before the palette.
    const uint64_t paletteStart = uint64_t{kFileHeaderSize} + h.infoSize;
    reader.Skip(static_cast<uint32_t>(paletteStart > size ? size : paletteStart) - reader.Position());
    Palette palette;
    if (h.bitsPerPixel <= 8 && paletteStart <= h.pixelDataOffset)
        ReadPalette(reader, static_cast<uint32_t>(paletteStart), h.pixelDataOffset, palette);
    if (!ReplacePixels(*this, width, static_cast<int32_t>(height))) {
        SetError("Not enough memory");
        return 0;
    }
    if (variant == BmpVariant::Plain)
        DecodePlain(reader, *this, h.bitsPerPixel, topDown, palette);
    else
        DecodeRle(reader, *this, variant == BmpVariant::Rle4, palette);
    return 1;
}
