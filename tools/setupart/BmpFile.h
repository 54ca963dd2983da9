// BmpFile: 24-bit Windows bitmaps in memory, bottom row first.
#pragma once

#include <cstdint>
#include <vector>

// pixels: width * height words 0x00RRGGBB, top row first.
std::vector<uint8_t> EncodeBmp24(const uint32_t* pixels, int32_t width, int32_t height);
