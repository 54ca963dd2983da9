// DrawLine: the two-pixel antialiased line and the triangle outline built from it.
#pragma once

#include <cstdint>

class Image;

// Writes colour at (x0, y0), then steps along the major axis towards (x1, y1), which is not
// written. Each step writes the pixel nearest the ideal line and a companion on the side where
// the line lies, the colour split between them by distance; both get an alpha byte of 0.
// Pixels outside the image (companions included) are dropped.
void DrawLine(Image& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

// DrawLine from corner 0 to 1, 1 to 2 and 2 to 0.
void DrawWireTriangle(Image& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      uint32_t colour);
