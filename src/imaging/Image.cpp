// Image surface: construction, size, release, clear, fill and the row lookup.
#include "imaging/Image.h"
#include "imaging/PixelKernels.h"

#include <cstring>
#include <new>

// Manages the pixel block and row table that the image operations work on. Allocate makes both or
// neither, and Release drops both. Resize releases before it allocates, so the old picture is gone
// even when it fails.
Image::Image() : Image(1, 1) { }

Image::Image(int32_t w, int32_t h)
{
    width = w;
    height = h;
    // Unsigned, since w and h are still unchecked here and a signed product could overflow.
    byteSize = static_cast<int32_t>(static_cast<uint32_t>(w) * static_cast<uint32_t>(h) * 4u);
    if (!Allocate(w, h)) SetError("Not enough memory");
}

Image::~Image()
{
    Release();
}

bool Image::Allocate(int32_t w, int32_t h)
{
    if (w < 0 || h < 0) return false;
    const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    if (count * 4 > 0x7FFFFFFFull)  // byteSize must fit its 32-bit field
        return false;
    // A zero side still gets one element, so both pointers are set and only the size makes
    // IsUsable false; the pixels start uninitialised.
    pixels.reset(new (std::nothrow) uint32_t[count ? count : 1]);
    rowOffsets.reset(new (std::nothrow) int32_t[h ? h : 1]);
    if (!pixels || !rowOffsets) {
        Release();
        return false;
    }
    for (int32_t y = 0; y < h; ++y) rowOffsets[y] = y * w;
    return true;
}

int32_t Image::Resize(int32_t w, int32_t h)
{
    Release();
    width = 0;
    height = 0;
    byteSize = 0;
    if (!Allocate(w, h)) {
        SetError("Not enought memory to change size of the buffer");
        return 0;
    }
    width = w;
    height = h;
    byteSize = w * h * 4;
    return 1;
}

void Image::Release()
{
    pixels.reset();
    rowOffsets.reset();
}

void Image::SetError(const char* text)
{
    // strncpy adds no terminator when the text has 254 or more characters, hence the next line.
    std::strncpy(errorText, text ? text : "", 254);
    errorText[254] = '\0';
}

void Image::Clear(uint32_t colour)
{
    ClearError();
    if (!IsUsable()) return;
    imaging::FillRow(pixels.get(), width * height, colour);  // rows follow each other without gaps
}

void Image::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
{
    ClearError();
    if (x2 < x1 || y2 < y1 || !IsUsable()) return;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 < 0) x2 = 0;
    if (y2 < 0) y2 = 0;
    if (x1 > width) x1 = width - 1;
    if (y1 > height) y1 = height - 1;
    if (x2 > width) x2 = width - 1;  // a bound equal to the size stays: it reaches the last column
    if (y2 > height) y2 = height - 1;
    // x2 and y2 are exclusive: x1 = 2, x2 = 5 fills columns 2, 3 and 4.
    for (int32_t y = y1; y < y2; ++y) {
        const int32_t row = RowOffset(y);
        if (row < 0) continue;
        if (x2 > x1) imaging::FillRow(pixels.get() + row + x1, x2 - x1, colour);
    }
}

int32_t Image::RowOffset(int32_t y) const
{
    // As unsigned, a negative y turns huge (-1 is 4294967295), so one comparison rejects both
    // ends.
    if (static_cast<uint32_t>(y) < static_cast<uint32_t>(height) && rowOffsets) return rowOffsets[y];
    return -1;
}
