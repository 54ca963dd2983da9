// TuttiPart: a tall picture scrolling through the frame, text pieces with drifting echoes, a sweep, flashes.
#pragma once

#include <cstdint>

#include "imaging/Image.h"

class TuttiPart {
public:
    static constexpr int32_t kTextCount = 6;
    static constexpr int32_t kNoPiece = -1;

    // Holds references only.
    TuttiPart(const Image& tallPicture, const Image (&textSeries)[kTextCount]);

    // Draws the frame for the local time t (ms) into the 320x200 target.
    void Draw(Image& target, uint32_t t) const;

    // Piece shown at t (0 ... 4), or kNoPiece.
    static int32_t ActivePiece(uint32_t t);
    // Level of the white veil at t, 0 when there is none.
    static int32_t FlashLevel(uint32_t t);

private:
    void DrawSweep(Image& target, uint32_t t) const;
    void DrawPiece(Image& target, int32_t piece, uint32_t t) const;

    const Image& tall;
    const Image (&texts)[kTextCount];
};
