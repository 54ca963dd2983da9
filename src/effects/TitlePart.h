// TitlePart: the title backdrop wiped in over the previous frame, its text pieces and the scrolling mosaic.
#pragma once

#include <cstdint>

#include "imaging/Image.h"

class DivisionTables;

class TitlePart {
public:
    static constexpr int32_t kTextCount = 13;

    // Holds references only; the pictures, the mask, the scratch image and the tables belong to the caller.
    TitlePart(Image& backdrop, Image& titleName, Image (&textSeries)[kTextCount], const Image& mask, Image& scratch,
              const DivisionTables& divisionTables);

    // Draws the frame for the local time t (ms) over what the 320x200 target holds.
    void Draw(Image& target, uint32_t t);
    // Gives back the memory of the backdrop, the name and the text pieces (each becomes 1x1).
    void Release();

private:
    void DrawOpening(uint32_t t, Image& target);
    void DrawTexts(uint32_t t, Image& target);
    void DrawMosaic(uint32_t t, Image& target);

    Image& backdrop;
    Image& titleName;
    Image (&texts)[kTextCount];
    const Image& mask;
    Image& scratch;
    Image tile;  // the frame shrunk once for the mosaic's copies
    const DivisionTables& tables;
};
