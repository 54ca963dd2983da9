// Textured triangle fill: corner preparation and the 1/z-depth-tested scanline rasterizer.
#include "engine3d/TexturedFill.h"

#include <cmath>
#include <cstdint>

#include "imaging/Image.h"

namespace {

// Screen-space derivatives of 1/z, U and V over the triangle.
struct TriangleGradients {
    float w[3];
    float dwdx, dwdy, dudx, dudy, dvdx, dvdy;
};

// One edge walked row by row: its x and the interpolated values on the current row.
struct TriangleEdge {
    float x, xStep;
    int32_t y, height;
    float w, wStep, u, uStep, v, vStep;

    TriangleEdge(const TriangleGradients& g, const FillCorner* c, int a, int b)
    {
        const FillCorner& A = c[a];
        const FillCorner& B = c[b];
        const float ya = std::ceil(A.sy);
        y = static_cast<int32_t>(ya);
        height = static_cast<int32_t>(std::ceil(B.sy)) - y;
        const float yPrestep = ya - A.sy;
        xStep = (B.sx - A.sx) / (B.sy - A.sy);
        x = A.sx + yPrestep * xStep;
        const float xPrestep = x - A.sx;
        w = g.w[a] + yPrestep * g.dwdy + xPrestep * g.dwdx;
        wStep = xStep * g.dwdx + g.dwdy;
        u = A.u + yPrestep * g.dudy + xPrestep * g.dudx;
        uStep = xStep * g.dudx + g.dudy;
        v = A.v + yPrestep * g.dvdy + xPrestep * g.dvdx;
        vStep = xStep * g.dvdx + g.dvdy;
    }

    void Step()
    {
        x += xStep;
        w += wStep;
        u += uStep;
        v += vStep;
        ++y;
    }
};

// trunc(value * 65536) as 16.16 fixed point, saturated (NaN gives 0).
int32_t ToFixed(float value)
{
    const float f = value * 65536.0f;
    if (!(f == f))
        return 0;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(f);
}

// Integer columns from a real edge position, which the corner bounds keep within [-1, W + 1].
int32_t CeilColumn(float x, int32_t width)
{
    if (!(x > -1.0f))
        return -1;
    if (x > static_cast<float>(width))
        return width;
    return static_cast<int32_t>(std::ceil(x));
}

void DrawRow(Image& target, const Image& texture, float* depth, const TriangleGradients& g, const TriangleEdge& left,
             const TriangleEdge& right)
{
    const int32_t width = target.width;
    if (left.y < 0 || left.y >= target.height)
        return;
    int32_t xStart = CeilColumn(left.x, width);
    int32_t xEnd = CeilColumn(right.x, width);
    if (xStart < 0)
        xStart = 0;
    if (xEnd > width)
        xEnd = width;
    if (xEnd <= xStart)
        return;
    const float xPrestep = static_cast<float>(xStart) - left.x;
    float w = left.w + xPrestep * g.dwdx;
    uint32_t u = static_cast<uint32_t>(ToFixed(left.u + xPrestep * g.dudx));
    uint32_t v = static_cast<uint32_t>(ToFixed(left.v + xPrestep * g.dvdx));
    const uint32_t du = static_cast<uint32_t>(ToFixed(g.dudx));
    const uint32_t dv = static_cast<uint32_t>(ToFixed(g.dvdx));
    const uint32_t texWidth = static_cast<uint32_t>(texture.width);
    const uint32_t texHeight = static_cast<uint32_t>(texture.height);
    const uint32_t* texels = texture.pixels.get();
    uint32_t* out = target.pixels.get() + target.rowOffsets[left.y];
    float* z = depth + static_cast<size_t>(left.y) * width;
    for (int32_t x = xStart; x < xEnd; ++x) {
        const int32_t fu = static_cast<int32_t>(u), fv = static_cast<int32_t>(v);
        if (w > z[x] && fv > 0) {
            uint32_t row = static_cast<uint32_t>(fv >> 16);
            uint32_t column = static_cast<uint32_t>(fu >> 16);
            if (row >= texHeight)
                row = texHeight - 1;                                 // fv > 0: only past the bottom
            if (column >= texWidth)
                column = fu < 0 ? 0 : texWidth - 1;
            out[x] = texels[row * texWidth + column];
            z[x] = w;
        }
        w += g.dwdx;
        u += du;                                                     // 16.16 steps wrap, never trap
        v += dv;
    }
}

bool Usable(const Image* texture) { return texture && texture->IsUsable(); }

// Texel position of raw coordinates: v = 1 is the texture's first row.
FillCorner Prepare(float sx, float sy, float u, float v, float z, const Image& texture)
{
    return {sx, sy, static_cast<float>(texture.width - 1) * u, (1.0f - v) * static_cast<float>(texture.height - 1),
            z};
}

// Texture positions of the three raw corners, handed on clockwise: in order when facing,
// reversed otherwise. A material without a usable texture draws nothing.
template <typename CornerAt>
void DrawPrepared(Image& target, const Material& material, uint32_t facing, float* depth, CornerAt cornerAt)
{
    if (!Usable(material.texture.get()))
        return;
    const Image& texture = *material.texture;
    FillCorner c[3];
    for (int k = 0; k < 3; ++k) {
        const ClipCorner p = cornerAt(facing ? k : 2 - k);
        c[k] = Prepare(p.sx, p.sy, p.u, p.v, p.z, texture);
    }
    FillTexturedTriangle(target, c, texture, depth);
}

}  // namespace

void FillTexturedTriangle(Image& target, const FillCorner c[3], const Image& texture, float* depth)
{
    if (!target.IsUsable() || !texture.IsUsable() || !depth)
        return;
    const float xLimit = static_cast<float>(target.width), yLimit = static_cast<float>(target.height);
    for (int k = 0; k < 3; ++k)
        if (!(c[k].sx >= -1.0f && c[k].sx <= xLimit && c[k].sy >= -1.0f && c[k].sy <= yLimit))
            return;                                          // callers clip; also refuses NaN

    const float x0 = c[0].sx, y0 = c[0].sy, x1 = c[1].sx, y1 = c[1].sy, x2 = c[2].sx, y2 = c[2].sy;
    const float d = (x1 - x2) * (y0 - y2) - (x0 - x2) * (y1 - y2);
    if (d == 0.0f)
        return;                                              // collinear: no area
    TriangleGradients g;
    for (int k = 0; k < 3; ++k)
        g.w[k] = 1.0f / c[k].z;
    auto ddx = [&](float c0, float c1, float c2) { return ((c1 - c2) * (y0 - y2) - (c0 - c2) * (y1 - y2)) / d; };
    auto ddy = [&](float c0, float c1, float c2) { return -((c1 - c2) * (x0 - x2) - (c0 - c2) * (x1 - x2)) / d; };
    g.dwdx = ddx(g.w[0], g.w[1], g.w[2]);
    g.dwdy = ddy(g.w[0], g.w[1], g.w[2]);
    g.dudx = ddx(c[0].u, c[1].u, c[2].u);
    g.dudy = ddy(c[0].u, c[1].u, c[2].u);
    g.dvdx = ddx(c[0].v, c[1].v, c[2].v);
    g.dvdy = ddy(c[0].v, c[1].v, c[2].v);

    // Top, middle and bottom by strict comparisons; the middle is on the right when it directly
    // follows the top in the cyclic order 0 -> 1 -> 2.
    int top, middle, bottom;
    if (y0 < y1) {
        if (y2 < y0) { top = 2; middle = 0; bottom = 1; }
        else if (y1 < y2) { top = 0; middle = 1; bottom = 2; }
        else { top = 0; middle = 2; bottom = 1; }
    } else {
        if (y2 < y1) { top = 2; middle = 1; bottom = 0; }
        else if (y0 < y2) { top = 1; middle = 0; bottom = 2; }
        else { top = 1; middle = 2; bottom = 0; }
    }
    const bool middleOnLeft = middle != (top + 1) % 3;

    TriangleEdge topToBottom(g, c, top, bottom);
    TriangleEdge topToMiddle(g, c, top, middle);
    TriangleEdge middleToBottom(g, c, middle, bottom);

    // Each half walks the top-to-bottom edge on one side and a shorter edge on the other.
    auto half = [&](TriangleEdge& shortEdge) {
        for (int32_t n = shortEdge.height; n > 0; --n) {
            if (middleOnLeft)
                DrawRow(target, texture, depth, g, shortEdge, topToBottom);
            else
                DrawRow(target, texture, depth, g, topToBottom, shortEdge);
            shortEdge.Step();
            topToBottom.Step();
        }
    };
    half(topToMiddle);
    half(middleToBottom);
}

void DrawTexturedFace(Image& target, const Face& face, const std::vector<Vertex>& vertices,
                      const std::vector<TexCoord>& texCoords, const Material& material, float* depth)
{
    DrawPrepared(target, material, face.facing, depth, [&](int k) {
        const Vertex& v = vertices[face.vertexIndex[k]];
        const TexCoord& t = texCoords[face.texCoordIndex[k]];
        return ClipCorner{v.screen.x, v.screen.y, t.u, t.v, v.view.z};
    });
}

void DrawTexturedClipped(Image& target, const ClippedTriangle& triangle, const Material& material, float* depth)
{
    DrawPrepared(target, material, triangle.facing, depth, [&](int k) { return triangle.corners[k]; });
}
