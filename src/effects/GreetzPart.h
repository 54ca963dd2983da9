// GreetzPart: a backdrop rippling under two drifting displacement fields, a glow, and greeting texts
// zooming in one per slot.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "imaging/BitmapFont.h"
#include "imaging/Image.h"

class GreetzPart {
public:
    static constexpr int32_t kTableWidth = 640;
    static constexpr int32_t kTableHeight = 400;
    static constexpr uint32_t kSlotTime = 1050;
    static constexpr uint32_t kGreetingsEnd = 22050;  // 21 slots

    // Builds the font from the prepared glyph sheet (only read here) and starts the two displacement
    // tables, which a start-up thread works out; every use of them waits until they are done. The
    // 320x200 backdrop is kept by reference and read at each frame.
    GreetzPart(const Image& fontSheet, const Image& backdrop);
    ~GreetzPart();
    GreetzPart(const GreetzPart&) = delete;
    GreetzPart& operator=(const GreetzPart&) = delete;

    // False when the font or a table could not be made; such a part must not be drawn.
    bool IsReady() const { return font.IsUsable() && rowTable && columnTable; }

    // Draws the frame for the local time t (ms) into the 320x200 target from the backdrop.
    void Draw(Image& target, uint32_t t);
    // What target.Clear(0x000000) and then Draw give: the ripple writes black where it takes no sample.
    void DrawOverBlack(Image& target, uint32_t t);
    // Each target pixel takes the backdrop pixel its two displacements point at, when that lies inside
    // rows 0 ... 198 and columns 0 ... 318; (x0, y0) and (x1, y1) are the windows in the row and column tables.
    void Distort(Image& target, const Image& background, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;

    // Entry (x, y) of the tables, 0 <= x < 640, 0 <= y < 400.
    int8_t RowShift(int32_t x, int32_t y) const
    {
        WaitForTables();
        return rowTable[y * kTableWidth + x];
    }
    int8_t ColumnShift(int32_t x, int32_t y) const
    {
        WaitForTables();
        return columnTable[y * kTableWidth + x];
    }
    const Image& TextImage() const { return textImage; }
    int32_t CurrentSlot() const { return currentSlot; }
    uint32_t RenderCount() const { return renderCount; }  // greetings rendered through the font so far

private:
    void BuildTables(double* workingValues);
    void DrawFrame(uint32_t t, Image& target, const Image& background, bool overBlack);
    void DistortInto(Image& target, const Image& background, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     bool overBlack) const;
    void WaitForTables() const;
    void RenderSlot(int32_t slot);
    void DrawGreeting(Image& target, float g);

    const Image& backdrop;
    BitmapFont font;
    Image textImage;
    int32_t currentSlot = -1;
    uint32_t renderCount = 0;
    std::unique_ptr<int8_t[]> rowTable;
    std::unique_ptr<int8_t[]> columnTable;
    mutable std::thread builder;  // the tables' thread until it was waited for
};
