// Image: the one 32-bit picture type (pixels 0xAARRGGBB, bytes B, G, R, A) and all its operations.
#pragma once

#include <cstdint>
#include <memory>

class DivisionTables;

class Image {
public:
    Image();  // 1 x 1, as an element of an array of images
    Image(int32_t width, int32_t height);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Surface (image core).
    int32_t Resize(int32_t width, int32_t height);  // 1 on success, 0 on failure
    void Release();
    void Clear(uint32_t colour);
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
    int32_t RowOffset(int32_t y) const;  // -1 outside the image

    // Copies and blends.
    void Copy(const Image& src, int32_t x, int32_t y);
    void BlitKeyed(const Image& src, int32_t x, int32_t y, uint32_t key);
    void Blit(const Image& src, int32_t x, int32_t y);
    void Blend(const Image& src, int32_t x, int32_t y, int32_t level);
    void BlendAlpha(const Image& src, int32_t x, int32_t y);
    void BlendHalf(const Image& src, int32_t x, int32_t y);
    void CopyRect(const Image& src, int32_t x, int32_t y, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
    void BlitKeyedRect(const Image& src, int32_t x, int32_t y, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2,
                       uint32_t key);
    void BlitRect(const Image& src, int32_t x, int32_t y, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2);
    void FadeByMask(const Image& src, const Image& mask, int32_t x, int32_t y, int32_t level);
    void WipeByMask(const Image& src, const Image& mask, int32_t x, int32_t y, int32_t level);
    void FadeToColor(uint32_t colour, int32_t level);
    // What Clear(0x000000) and then Blend(src, x, y, level) give, in one pass where the source
    // covers the whole image.
    void BlendOverBlack(const Image& src, int32_t x, int32_t y, int32_t level);

    // Picture decoding (BMP and JPEG from memory).
    int32_t Load(const uint8_t* data, uint32_t size);
    int32_t LoadBmp(const uint8_t* data, uint32_t size);
    int32_t LoadJpeg(const uint8_t* data, uint32_t size);

    // Scaled operations: the whole source stretched to dw x dh at (x, y).
    void CopyScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y);
    void BlitKeyedScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t key);
    void BlendScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level);
    void BlendHalfScaled(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y);
    void CopyScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y);
    void BlitKeyedScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t key);
    void BlendScaledSmooth(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level);
    // Over a black image, in one pass: what Clear(0x000000) and then BlendScaledSmooth give, and what
    // Clear(0x000000), CopyScaledSmooth and ReplaceRange(0x000000, top) give.
    void BlendScaledSmoothOverBlack(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t level);
    void CopyScaledSmoothBurnt(const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, uint32_t top);

    // Filters and colour operations, in place.
    void SoftenH(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Soften(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Grayscale();
    void Modulate(uint32_t colour);
    void Invert();
    void ReplaceRange(uint32_t colourA, uint32_t colourB);
    void BoostBlue(uint32_t colour, int32_t threshold);
    void BoostRed(uint32_t colour, int32_t threshold);
    void BuildAlpha(uint32_t keyColour);

    // Box blurs through the division tables.
    void BoxBlur(const Image& src, const DivisionTables& tables, int32_t radius, int32_t x, int32_t y);
    void BoxBlurCopy(const Image& src, const DivisionTables& tables, int32_t radius, int32_t x, int32_t y);
    void BoxBlurBlend(const Image& src, const DivisionTables& tables, int32_t radius, int32_t x, int32_t y,
                      int32_t level);

    // JPEG screenshot writer.
    int32_t SaveJpeg(const char* path, int32_t quality);

    // Stores a message (cut to 254 characters) in errorText.
    void SetError(const char* text);
    void ClearError() { errorText[0] = '\0'; }

    int32_t keyMode = 0;                    // non-zero: Blit and BlitRect leave out keyColour pixels
    int32_t hasAlpha = 0;                   // non-zero: blends weight each pixel by its alpha byte
    std::unique_ptr<int32_t[]> rowOffsets;  // entry y = y * width
    std::unique_ptr<uint32_t[]> pixels;     // width * height words, top row first, no gaps
    int32_t width = 0;
    int32_t height = 0;
    int32_t byteSize = 0;
    char errorText[255] = {};
    uint32_t keyColour = 0;  // 0x00RRGGBB word (B, G, R, A in memory)

    // True when the pixel block and row table exist for the stored size.
    bool IsUsable() const { return pixels && rowOffsets && width > 0 && height > 0; }

private:
    bool Allocate(int32_t width, int32_t height);
};
