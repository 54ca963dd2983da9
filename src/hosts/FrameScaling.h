// FrameScaling: a captured frame enlarged by a whole factor, each pixel as an N×N block.
#pragma once

#include <cstdint>
#include <vector>

// Every pixel of a width×height frame as a scale×scale block of `out`.
void ScaleFrame(const std::vector<uint32_t>& rgb, int32_t width, int32_t height, int scale, std::vector<uint32_t>& out);

// The frame as a sink should see it: `rgb` itself at scale 1, else the scaled copy in `scaled` (width and height
// become the scaled ones).
const std::vector<uint32_t>& ScaledFrame(const std::vector<uint32_t>& rgb, int32_t& width, int32_t& height, int scale,
                                         std::vector<uint32_t>& scaled);
