// BloodyMaryPart: a pull-back from a tenfold enlargement of a tall picture, a colour pulse, a scroll
// to the picture's bottom and a text picture fading in over it.
#pragma once

#include <cstdint>

#include "imaging/Image.h"

class BloodyMaryPart {
public:
    // Footprint and place of the enlarged picture during the pull-back.
    struct Footprint {
        int32_t width;
        int32_t height;
        int32_t x;
        int32_t y;
    };

    // Holds references only; drawing clears the text picture's hasAlpha from 18 s on, for good.
    BloodyMaryPart(const Image& picture, Image& text);

    // Draws the frame for the local time t (ms) into the 320x200 target.
    void Draw(Image& target, uint32_t t);

    // The pull-back at t <= 14000 for a w x h picture.
    static Footprint PullBack(uint32_t t, int32_t w, int32_t h);
    // Level k of the colour pulse at t, or -1 outside it.
    static int32_t PulseLevel(uint32_t t);

private:
    const Image& picture;
    Image& text;
};
