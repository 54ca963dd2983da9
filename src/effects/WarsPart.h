// WarsPart: four war pictures in turn, fading in, shrinking and burning out to black, with a tremor.
#pragma once

#include <cstdint>

#include "imaging/Image.h"

class WarsPart {
public:
    static constexpr uint32_t kPhaseTime = 6000;
    static constexpr uint32_t kEnd = 48000;

    // Footprint and place of the picture shown in phases 0 ... 5.
    struct Footprint {
        int32_t width;
        int32_t height;
        int32_t x;
        int32_t y;
    };

    // Holds references only.
    WarsPart(const Image& picture1, const Image& picture2, const Image& picture3, const Image& picture4);

    // Overwrites the whole 320x200 target with the frame for the local time t (ms).
    void Draw(Image& target, uint32_t t) const;

    // Horizontal tremor at t: 0, 1 or 2 pixels, signed by its direction (positive when sin(t) > 0.7).
    static int32_t Tremor(uint32_t t);
    // Shrinking footprint of a w x h picture at t, for t < 36000.
    static Footprint Shrink(uint32_t t, int32_t w, int32_t h);

private:
    const Image* pictures[4];
};
