// Textured triangle fill: corner preparation and the 1/z-depth-tested scanline rasterizer.
#include "engine3d/TexturedFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine3d/Float4.h"
#include "engine3d/TexturedSpan.h"
#include "imaging/Image.h"

namespace {

using engine3d::Float4;
using engine3d::ToFixed;

// Screen-space derivatives of the values 1/z, U and V over the triangle, in lanes 1 to 3 (lane 0
// is not used), and the corners' values in the same lanes.
struct TriangleGradients {
    Float4 corner[3];  // 0, 1/z, U, V
    Float4 x, y;       // 0, d/dx (or d/dy) of 1/z, U and V
};

// One edge walked row by row: its x and the values 1/z, U and V on the current row, stepped
// together as four lanes (each lane the same sum as on its own).
struct TriangleEdge {
    Float4 at;    // x, w, u, v
    Float4 step;  // xStep, wStep, uStep, vStep
    int32_t y, height;

    // The edge from corner a to corner b, whose x moves by xStep = (B.sx - A.sx) / (B.sy - A.sy) a row.
    TriangleEdge(const TriangleGradients& g, const FillCorner* c, int a, int b, float xStep)
    {
        const FillCorner& A = c[a];
        const FillCorner& B = c[b];
        const float ya = std::ceil(A.sy);
        y = static_cast<int32_t>(ya);
        height = static_cast<int32_t>(std::ceil(B.sy)) - y;
        const float yPrestep = ya - A.sy;
        const float x = A.sx + yPrestep * xStep;
        const float xPrestep = x - A.sx;
        // Per value: corner + yPrestep d/dy + xPrestep d/dx, and xStep d/dx + d/dy.
        at = (g.corner[a] + Float4::All(yPrestep) * g.y + Float4::All(xPrestep) * g.x).WithFirst(x);
        step = (Float4::All(xStep) * g.x + g.y).WithFirst(xStep);
    }

    void Step()
    {
        at = at + step;
        ++y;
    }
};

// The columns [xStart, xEnd) of a row between real edge positions (which the corner bounds keep
// within [-1, W + 1]): ceil of each, within [0, W]; xEnd <= xStart when the row is empty. The
// position is clamped first (a NaN counts as below the first column), then ceil is the truncation,
// one more when that lies below the position.
void SpanColumns(float leftX, float rightX, int32_t width, int32_t& xStart, int32_t& xEnd)
{
#if VELUM_FLOAT4_SSE2
    // Both edges at once. maxps gives its second operand where the first is a NaN.
    const __m128 x = _mm_setr_ps(leftX, rightX, 0.0f, 0.0f);
    const __m128 c = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(static_cast<float>(width)));
    const __m128i t = TruncatePs(c);
    const __m128i column = _mm_sub_epi32(t, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(t), c)));
    xStart = _mm_cvtsi128_si32(column);
    xEnd = _mm_cvtsi128_si32(_mm_shuffle_epi32(column, 1));
#else
    const auto ceilColumn = [width](float x) {
        if (!(x > 0.0f)) return 0;
        if (x > static_cast<float>(width)) return width;
        const int32_t t = static_cast<int32_t>(x);
        return t + (static_cast<float>(t) < x ? 1 : 0);
    };
    xStart = ceilColumn(leftX);
    xEnd = ceilColumn(rightX);
#endif
}

// What every row of one triangle shares.
struct RowTarget {
    uint32_t* pixels;
    const int32_t* rowOffsets;
    float* depth;
    int32_t width, height;
    Float4 gradientX;  // 0, dw/dx, dU/dx, dV/dx
    uint32_t du, dv;   // texel steps per pixel, 16.16
    const uint32_t* texels;
    uint32_t texWidth, texHeight;
    engine3d::SpanShared shared;  // ShareOf any span of the triangle
};

// The spans of a batch of rows, one array per value: row k of the batch is the edges' row y + k.
struct RowBatch {
    static constexpr int32_t kRows = 32;  // a multiple of four
    int32_t y;
    alignas(16) int32_t xStart[kRows];
    alignas(16) int32_t count[kRows];  // empty when <= 0
    alignas(16) int32_t u[kRows];
    alignas(16) int32_t v[kRows];
    alignas(16) float w[kRows];
};

// Row k's span from the edges on that row.
void SetUpRow(const RowTarget& t, const TriangleEdge& left, const TriangleEdge& right, RowBatch& b, int32_t k)
{
    const float leftX = left.at.First();
    int32_t xStart, xEnd;
    SpanColumns(leftX, right.at.First(), t.width, xStart, xEnd);
    const float xPrestep = static_cast<float>(xStart) - leftX;
    // w + xPrestep dw/dx, and U, V the same way in 16.16.
    const Float4 start = left.at + Float4::All(xPrestep) * t.gradientX;
    const Float4 fixed = start * Float4(1.0f, 1.0f, 65536.0f, 65536.0f);
    int32_t u, v;
    if (!fixed.TruncateLast2(u, v)) {
        u = ToFixed(start.Lane(2));
        v = ToFixed(start.Lane(3));
    }
    b.xStart[k] = xStart;
    b.count[k] = xEnd - xStart;
    b.w[k] = start.Lane(1);
    b.u[k] = u;
    b.v[k] = v;
}

#if VELUM_FLOAT4_SSE2
// Rows k ... k + 3 as SetUpRow sets them up, one in each lane: the edges on those rows are the same
// sums as stepping them one row at a time, and each lane takes SetUpRow's operations in its order.
void SetUpFourRows(const RowTarget& t, const TriangleEdge& left, const TriangleEdge& right, RowBatch& b, int32_t k)
{
    __m128 x = left.at.v;  // x, w, U, V of the four rows, then transposed to x, w, U, V of each row
    __m128 w = _mm_add_ps(x, left.step.v);
    __m128 u = _mm_add_ps(w, left.step.v);
    __m128 v = _mm_add_ps(u, left.step.v);
    _MM_TRANSPOSE4_PS(x, w, u, v);
    const __m128 r0 = right.at.v, r1 = _mm_add_ps(r0, right.step.v), r2 = _mm_add_ps(r1, right.step.v),
                 r3 = _mm_add_ps(r2, right.step.v);
    const __m128 rightX = _mm_movelh_ps(_mm_unpacklo_ps(r0, r1), _mm_unpacklo_ps(r2, r3));
    // SpanColumns on each lane.
    const __m128 width = _mm_set1_ps(static_cast<float>(t.width));
    const auto column = [width](__m128 edge) {
        const __m128 c = _mm_min_ps(_mm_max_ps(edge, _mm_setzero_ps()), width);
        const __m128i truncated = TruncatePs(c);
        return _mm_sub_epi32(truncated, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(truncated), c)));
    };
    const __m128i xStart = column(x), xEnd = column(rightX);
    const __m128 xPrestep = _mm_sub_ps(_mm_cvtepi32_ps(xStart), x);
    const __m128 startW = _mm_add_ps(w, _mm_mul_ps(xPrestep, _mm_set1_ps(t.gradientX.Lane(1))));
    const __m128 startU = _mm_add_ps(u, _mm_mul_ps(xPrestep, _mm_set1_ps(t.gradientX.Lane(2))));
    const __m128 startV = _mm_add_ps(v, _mm_mul_ps(xPrestep, _mm_set1_ps(t.gradientX.Lane(3))));
    const __m128 scale = _mm_set1_ps(65536.0f);
    const __m128i fixedU = TruncatePs(_mm_mul_ps(startU, scale));
    const __m128i fixedV = TruncatePs(_mm_mul_ps(startV, scale));
    _mm_store_si128(reinterpret_cast<__m128i*>(b.xStart + k), xStart);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.count + k), _mm_sub_epi32(xEnd, xStart));
    _mm_store_ps(b.w + k, startW);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.u + k), fixedU);
    _mm_store_si128(reinterpret_cast<__m128i*>(b.v + k), fixedV);
    // A lane outside the 32-bit range (or not a number) takes ToFixed for both, as SetUpRow does.
    const __m128i outside = _mm_set1_epi32(INT32_MIN);
    const int odd = _mm_movemask_ps(
        _mm_castsi128_ps(_mm_or_si128(_mm_cmpeq_epi32(fixedU, outside), _mm_cmpeq_epi32(fixedV, outside))));
    if (odd) {
        alignas(16) float us[4], vs[4];
        _mm_store_ps(us, startU);
        _mm_store_ps(vs, startV);
        for (int i = 0; i < 4; ++i)
            if (odd & (1 << i)) {
                b.u[k + i] = ToFixed(us[i]);
                b.v[k + i] = ToFixed(vs[i]);
            }
    }
}
#endif

void DrawRow(const RowTarget& t, const RowBatch& b, int32_t k)
{
    const int32_t y = b.y + k, xStart = b.xStart[k];
    engine3d::TexturedSpan span;
    span.out = t.pixels + t.rowOffsets[y] + xStart;
    span.depth = t.depth + static_cast<size_t>(y) * t.width + xStart;
    span.count = b.count[k];
    span.room = t.width - xStart;
    span.w = b.w[k];
    span.dw = t.gradientX.Lane(1);
    span.u = static_cast<uint32_t>(b.u[k]);
    span.du = t.du;
    span.v = static_cast<uint32_t>(b.v[k]);
    span.dv = t.dv;
    span.texels = t.texels;
    span.texWidth = t.texWidth;
    span.texHeight = t.texHeight;
    engine3d::DrawSpan(span, t.shared);
}

// The triangle's rows: the long edge (top to bottom) on one side; on the other the top-to-middle
// edge for its rows, then the middle-to-bottom edge for its rows. The rows are set up a batch at a
// time before any of them is drawn, so that setting up a row never waits for the pixels of the one
// before.
void FillRows(const RowTarget& target, const TriangleEdge& longEdge, const TriangleEdge (&shortEdges)[2],
              bool shortOnLeft)
{
    // A copy of its own, which no pixel or depth written can change: its values need not be read
    // again after every store.
    const RowTarget t = target;
    RowBatch batch;
    // The edges are stepped as locals: in registers from row to row, not through memory.
    TriangleEdge left = shortOnLeft ? shortEdges[0] : longEdge, right = shortOnLeft ? longEdge : shortEdges[0];
    for (int half = 0; half < 2; ++half) {
        if (half == 1) {
            if (shortOnLeft)
                left = shortEdges[1];
            else
                right = shortEdges[1];
        }
        int32_t rows = shortEdges[half].height;
        while (rows > 0) {
            const int32_t n = std::min(rows, RowBatch::kRows);
            batch.y = left.y;
            int32_t k = 0;
#if VELUM_FLOAT4_SSE2
            for (; k + 4 <= n; k += 4) {
                SetUpFourRows(t, left, right, batch, k);
                for (int i = 0; i < 4; ++i) {
                    left.Step();
                    right.Step();
                }
            }
#endif
            for (; k < n; ++k) {
                SetUpRow(t, left, right, batch, k);
                left.Step();
                right.Step();
            }
            // Rows on the target with columns to draw.
            const int32_t first = std::max(0, -batch.y), end = std::min(n, t.height - batch.y);
            for (k = first; k < end; ++k)
                if (batch.count[k] > 0) DrawRow(t, batch, k);
            rows -= n;
        }
    }
}

bool Usable(const Image* texture)
{
    return texture && texture->IsUsable();
}

// Texel position of raw coordinates: v = 1 is the texture's first row.
FillCorner Prepare(float sx, float sy, float u, float v, float z, const Image& texture)
{
    return {sx, sy, static_cast<float>(texture.width - 1) * u, (1.0f - v) * static_cast<float>(texture.height - 1), z};
}

// Texture positions of the three raw corners, handed on clockwise: in order when facing,
// reversed otherwise. A material without a usable texture draws nothing.
template <typename CornerAt>
void DrawPrepared(Image& target, const Material& material, uint32_t facing, float* depth, CornerAt cornerAt)
{
    if (!Usable(material.texture.get())) return;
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
    if (!target.IsUsable() || !texture.IsUsable() || !depth) return;
    const float xLimit = static_cast<float>(target.width), yLimit = static_cast<float>(target.height);
    for (int k = 0; k < 3; ++k)
        if (!(c[k].sx >= -1.0f && c[k].sx <= xLimit && c[k].sy >= -1.0f && c[k].sy <= yLimit))
            return;  // callers clip; also refuses NaN

    const float x0 = c[0].sx, y0 = c[0].sy, x1 = c[1].sx, y1 = c[1].sy, x2 = c[2].sx, y2 = c[2].sy;
    const float d = (x1 - x2) * (y0 - y2) - (x0 - x2) * (y1 - y2);
    if (d == 0.0f) return;  // collinear: no area
    // Every lane the same operations as the value alone: 1/z of the corners, then for each value c
    // d/dx = ((c1 - c2)(y0 - y2) - (c0 - c2)(y1 - y2)) / d, d/dy = -((c1 - c2)(x0 - x2) - (c0 - c2)(x1 - x2)) / d.
    const Float4 w = Float4::All(1.0f) / Float4(1.0f, c[0].z, c[1].z, c[2].z);
    TriangleGradients g;
    for (int k = 0; k < 3; ++k) g.corner[k] = Float4(0.0f, w.Lane(k + 1), c[k].u, c[k].v);
    const Float4 c12 = g.corner[1] - g.corner[2], c02 = g.corner[0] - g.corner[2], all = Float4::All(d);
    g.x = (c12 * Float4::All(y0 - y2) - c02 * Float4::All(y1 - y2)) / all;
    g.y = (c12 * Float4::All(x0 - x2) - c02 * Float4::All(x1 - x2)).Negated() / all;

    const CornerOrder order = OrderCorners(y0, y1, y2);
    const int top = order.top, middle = order.middle, bottom = order.bottom;
    const bool middleOnLeft = order.MiddleOnLeft();
    RowTarget rows;
    rows.pixels = target.pixels.get();
    rows.rowOffsets = target.rowOffsets.get();
    rows.depth = depth;
    rows.width = target.width;
    rows.height = target.height;
    rows.gradientX = g.x.WithFirst(0.0f);
    rows.du = static_cast<uint32_t>(ToFixed(g.x.Lane(2)));
    rows.dv = static_cast<uint32_t>(ToFixed(g.x.Lane(3)));
    rows.texels = texture.pixels.get();
    rows.texWidth = static_cast<uint32_t>(texture.width);
    rows.texHeight = static_cast<uint32_t>(texture.height);
    engine3d::TexturedSpan steps{};
    steps.du = rows.du;
    steps.dv = rows.dv;
    steps.texWidth = rows.texWidth;
    steps.texHeight = rows.texHeight;
    rows.shared = engine3d::ShareOf(steps);

    // The three edges' x steps, one in each lane.
    const Float4 xSteps =
        Float4(c[bottom].sx - c[top].sx, c[middle].sx - c[top].sx, c[bottom].sx - c[middle].sx, 1.0f) /
        Float4(c[bottom].sy - c[top].sy, c[middle].sy - c[top].sy, c[bottom].sy - c[middle].sy, 1.0f);
    const TriangleEdge topToBottom(g, c, top, bottom, xSteps.Lane(0));
    const TriangleEdge shortEdges[2] = {TriangleEdge(g, c, top, middle, xSteps.Lane(1)),
                                        TriangleEdge(g, c, middle, bottom, xSteps.Lane(2))};
    FillRows(rows, topToBottom, shortEdges, middleOnLeft);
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
