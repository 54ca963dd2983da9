// Textured triangle fill: corner preparation and the 1/z-depth-tested scanline rasterizer.
#pragma once

#include <vector>

#include "engine3d/SceneTypes.h"

class Image;

// One corner handed to the fill: screen position, texture position in texels, camera-space depth.
struct FillCorner {
    float sx, sy, u, v, z;
};

// A triangle's corners (0, 1, 2) from the top row down, by strict comparisons of their rows: among
// equal rows the order below decides. The middle corner lies on the right-hand edge when it directly
// follows the top one in the cyclic order 0 -> 1 -> 2.
struct CornerOrder {
    int top, middle, bottom;
    bool MiddleOnLeft() const { return middle != (top + 1) % 3; }
};

inline CornerOrder OrderCorners(float y0, float y1, float y2)
{
    if (y0 < y1) {
        if (y2 < y0) return {2, 0, 1};
        return y1 < y2 ? CornerOrder{0, 1, 2} : CornerOrder{0, 2, 1};
    }
    if (y2 < y1) return {2, 1, 0};
    return y0 < y2 ? CornerOrder{1, 0, 2} : CornerOrder{1, 2, 0};
}

// depth holds target.width * target.height reals (1/z, 0 where nothing is drawn).
// A material without a usable texture draws nothing.
void DrawTexturedFace(Image& target, const Face& face, const std::vector<Vertex>& vertices,
                      const std::vector<TexCoord>& texCoords, const Material& material, float* depth);
void DrawTexturedClipped(Image& target, const ClippedTriangle& triangle, const Material& material, float* depth);

// Fills the triangle whose corners run clockwise on screen (y downwards) with texture pixels where
// its 1/z is strictly greater than the depth buffer's. Pixel (x, y) is covered when
// ceil(y_top) <= y < ceil(y_bottom) and ceil(X_left(y)) <= x < ceil(X_right(y)): two triangles
// sharing an edge neither overlap nor leave a gap. Texel reads are clamped into the texture;
// nothing is written outside the target. Callers clip: a corner beyond one pixel outside the
// target, a non-finite position or three collinear corners draw nothing.
void FillTexturedTriangle(Image& target, const FillCorner corners[3], const Image& texture, float* depth);
