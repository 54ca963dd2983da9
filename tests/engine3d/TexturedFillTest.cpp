// Textured fill: exact coverage by the top-left rule, texel mapping, depth test, edge cases.
#include "engine3d/TexturedFill.h"
#include "engine3d/TexturedSpan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "SceneFixtures.h"

namespace {

using fixtures::Map;
using fixtures::Pixel;

// The top byte is non-zero while the texel colours used here keep theirs at 0, so a drawn pixel
// can't be mistaken for a background one.
constexpr uint32_t Background = 0xAA000000;
// Compared with Map(image, Background), where a 1 marks a pixel that still holds the background,
// so a single drawn pixel changes the string.
const char* const Untouched = "111111\n111111\n111111\n111111\n111111\n111111\n";  // a 6 x 6 map

std::unique_ptr<Image> Texture(int w, int h, uint32_t (*texel)(int x, int y))
{
    auto t = std::make_unique<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->pixels[t->rowOffsets[y] + x] = texel(x, y);
    return t;
}

uint32_t Coded(int x, int y)
{
    // Row in the upper half, column plus one in the lower: texel (3, 2) is 0x020004. The colour
    // alone tells which texel was read, as long as rows stay below 256 and columns below 65535.
    return uint32_t(0x010000 * y + x + 1);
}

// A colour image with its depth row by row, y * width + x. Depth holds 1/z, so larger is nearer
// and the initial 0 is infinitely far: the first fill with a positive z wins everywhere.
struct Target {
    Image image;
    std::vector<float> depth;
    Target(int w, int h) : image(w, h), depth(size_t(w) * h, 0.0f) { image.Clear(Background); }
};

// Fills with a one-colour texture (texel row 1 of 2 rows, so V > 0 everywhere).
void Fill(Target& t, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t colour = 0x00FFFFFF,
          float z = 1.0f)
{
    Image texture(1, 2);
    texture.Clear(colour);
    const FillCorner c[3] = {{x0, y0, 0, 1.5f, z}, {x1, y1, 0, 1.5f, z}, {x2, y2, 0, 1.5f, z}};
    FillTexturedTriangle(t.image, c, texture, t.depth.data());
}

TEST(FillTexturedTriangle, CoversTheTopLeftPixels)
{
    Target t(6, 6);
    // The slanted edge runs through integer points and belongs to the outside: row 0 ends before x
    // = 4, row 3 keeps only x = 0, and row 4, where the bottom corner lies, is empty.
    Fill(t, 0, 0, 4, 0, 0, 4);
    EXPECT_EQ(Map(t.image, 0x00FFFFFF),
              "1111..\n"
              "111...\n"
              "11....\n"
              "1.....\n"
              "......\n"
              "......\n");
}

// Twice the signed area of (a, b, p): positive when p lies to the right of a -> b (y downwards).
double Side(double ax, double ay, double bx, double by, double px, double py)
{
    // For the edge (0, 0) to (8, 0) and the point (3, 2) this gives 8 * 2 - 0 = 16, positive below
    // the edge, which is the inner side of a clockwise shape.
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Two triangles sharing the diagonal of a convex quad (clockwise corners q0..q3) must cover every
// integer sample inside the quad exactly once and nothing outside it.
void ExpectQuadCoveredOnce(const float q[8], int size)
{
    // Each half gets its own target. In a shared one the depth test would drop the second write at
    // equal depth and hide an overlap.
    Target a(size, size), b(size, size);
    Fill(a, q[0], q[1], q[2], q[3], q[4], q[5]);
    Fill(b, q[0], q[1], q[4], q[5], q[6], q[7]);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int count = (Pixel(a.image, x, y) != Background) + (Pixel(b.image, x, y) != Background);
            // Distance to the closest of the four edge lines, which are taken as endless: a sample
            // beyond an edge's end but on its line counts as near too.
            double nearest = 1e9;
            bool inside = true;
            for (int k = 0; k < 4; ++k) {
                const int n = (k + 1) % 4;
                const double s = Side(q[2 * k], q[2 * k + 1], q[2 * n], q[2 * n + 1], x, y);
                const double length = std::hypot(q[2 * n] - q[2 * k], q[2 * n + 1] - q[2 * k + 1]);
                nearest = std::min(nearest, std::fabs(s) / length);
                inside = inside && s > 0;
            }
            // Checked before the border exception, so even a sample exactly on an edge or on the
            // shared diagonal may be drawn by at most one of the two triangles.
            ASSERT_LE(count, 1) << "overlap at " << x << "," << y;
            if (nearest > 1e-3) {  // samples on the outer border may go either way
                ASSERT_EQ(count, inside ? 1 : 0) << x << "," << y;
            }
        }
}

TEST(FillTexturedTriangle, TrianglesSharingAnEdgeCoverAQuadExactlyOnce)
{
    const float quads[][8] = {
        {0, 0, 8, 0, 8, 8, 0, 8},                  // axis-aligned, integer corners
        {1, 1, 9.6f, 1.3f, 9, 9, 1.3f, 8.7f},      // diagonal through integer points
        {0.5f, 3, 6, 0.25f, 11.5f, 6, 5, 11.75f},  // diamond
        {2, 2, 10, 2, 10, 2.5f, 2, 11},            // thin wedge
    };
    for (const auto& q : quads) ExpectQuadCoveredOnce(q, 13);

    std::mt19937 random(11);
    // Corners move by less than 3 around a square of side 24, so the quad stays convex and
    // clockwise, as Side's sign test requires, and its coordinates stay between 1.1 and 30.9,
    // inside the 32 x 32 target.
    std::uniform_real_distribution<float> jitter(-2.9f, 2.9f);
    for (int i = 0; i < 300; ++i) {
        const float q[8] = {4 + jitter(random),  4 + jitter(random),  28 + jitter(random), 4 + jitter(random),
                            28 + jitter(random), 28 + jitter(random), 4 + jitter(random),  28 + jitter(random)};
        ExpectQuadCoveredOnce(q, 32);
    }
}

TEST(FillTexturedTriangle, MapsTexelsLinearlyIn16Dot16)
{
    auto texture = Texture(8, 8, Coded);
    Target t(8, 8);
    // These corners give U = x + 0.5 and V = y + 0.5, so every sample hits the middle of a texel
    // and a small rounding error in the fixed-point steps can't move it into the neighbour. The
    // half also keeps V above 0 in row 0.
    const FillCorner c[3] = {{0, 0, 0.5f, 0.5f, 1}, {8, 0, 8.5f, 0.5f, 1}, {0, 8, 0.5f, 8.5f, 1}};
    FillTexturedTriangle(t.image, c, *texture, t.depth.data());
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x + y < 8; ++x) {
            EXPECT_EQ(Pixel(t.image, x, y), Coded(x, y)) << x << "," << y;
            ++drawn;
        }
    // 8 + 7 + ... + 1 samples satisfy x + y < 8.
    EXPECT_EQ(drawn, 36);
}

TEST(FillTexturedTriangle, NearerWinsInEitherOrderAndEqualDepthKeepsTheFirst)
{
    struct Case {
        float firstZ, secondZ;
        uint32_t winner;
    } cases[] = {{2, 4, 0x111111}, {4, 2, 0x222222}, {3, 3, 0x111111}};
    for (const Case& c : cases) {
        Target t(10, 10);
        // The first triangle covers x + y < 10 and the second the side where x > y. Pixel (6, 1)
        // is in both, (1, 5) only in the first and (8, 5) only in the second.
        Fill(t, 0, 0, 10, 0, 0, 10, 0x111111, c.firstZ);
        Fill(t, 10, 0, 10, 10, 0, 0, 0x222222, c.secondZ);
        EXPECT_EQ(Pixel(t.image, 6, 1), c.winner) << c.firstZ << " then " << c.secondZ;  // overlap
        EXPECT_EQ(Pixel(t.image, 1, 5), 0x111111u);
        EXPECT_EQ(Pixel(t.image, 8, 5), 0x222222u);
        // The buffer keeps the winner's 1/z: for z of 4 and then 2, 0.5 replaces 0.25. With two
        // equal values the strict comparison fails and the first colour stays.
        EXPECT_FLOAT_EQ(t.depth[1 * 10 + 6], 1 / std::min(c.firstZ, c.secondZ));
    }
}

TEST(FillTexturedTriangle, DrawsNothing)
{
    Image oneByOne(1, 1);
    oneByOne.Clear(0x00FFFFFF);
    auto texture = Texture(4, 4, Coded);
    // Each case has one reason to stay empty, and the last three use V = 1 so that the V > 0 rule
    // can't be it. The collinear corners have area (-2)(-4) - (-4)(-2) = 0, x = -5 is beyond the
    // one pixel allowed outside the target, and NaN fails every range comparison.
    struct Case {
        const char* what;
        FillCorner c[3];
        const Image* texture;
    } cases[] = {
        {"texture of one row: V is 0", {{0, 0, 0, 0, 1}, {4, 0, 0, 0, 1}, {0, 4, 0, 0, 1}}, &oneByOne},
        {"collinear corners", {{0, 0, 0, 1, 1}, {2, 2, 1, 1, 1}, {4, 4, 2, 1, 1}}, texture.get()},
        {"corner off the target", {{-5, 0, 0, 1, 1}, {4, 0, 1, 1, 1}, {0, 4, 2, 1, 1}}, texture.get()},
        {"non-finite corner", {{NAN, 0, 0, 1, 1}, {4, 0, 1, 1, 1}, {0, 4, 2, 1, 1}}, texture.get()},
    };
    for (const Case& c : cases) {
        Target t(6, 6);
        FillTexturedTriangle(t.image, c.c, *c.texture, t.depth.data());
        EXPECT_EQ(Map(t.image, Background), Untouched) << c.what;
    }
}

TEST(DrawTexturedFace, FacingZeroReversesTheCorners)
{
    SceneWriter w("face");
    w.AddMaterial(MaterialType::Textured, 0);
    const uint32_t o = w.AddObject("o", 0);
    // Taken in reverse, these are the corners of the clockwise triangle in CoversTheTopLeftPixels,
    // hence the same expected map below.
    const float corners[3][2] = {{0, 4}, {4, 0}, {0, 0}};  // counter-clockwise on screen
    for (const auto& p : corners) {
        const uint32_t v = w.AddVertex(o, {0, 0, 0});
        w.scene.objects[0].vertices[v].screen = {p[0], p[1]};
        w.scene.objects[0].vertices[v].view = {0, 0, 1};
        w.AddTexCoord(o, 0, 0.5f);  // V = 0.5 * (TH - 1) > 0
    }
    w.AddFace(o, {0, 1, 2}, {0, 1, 2});
    Material& material = w.scene.materials[0];
    const SceneObject& object = w.scene.objects[0];

    Target t(6, 6);
    DrawTexturedFace(t.image, object.faces[0], object.vertices, object.texCoords, material, t.depth.data());
    EXPECT_EQ(Map(t.image, Background), Untouched) << "no texture: not drawn";

    material.texture = Texture(3, 3, [](int, int) { return 0x00ABCDEFu; });
    // Same target and depth buffer as the call without a texture. Had that call written depth,
    // this one would tie with it and draw nothing, so the map also shows that the depth was left
    // alone.
    DrawTexturedFace(t.image, object.faces[0], object.vertices, object.texCoords, material, t.depth.data());
    EXPECT_EQ(Map(t.image, 0x00ABCDEF),
              "1111..\n"
              "111...\n"
              "11....\n"
              "1.....\n"
              "......\n"
              "......\n");
}

TEST(DrawTexturedClipped, VOfOneAtACornerLeavesThatPixel)
{
    // The first corner lies exactly on sample (0, 0) and its V of 1 ends up as texel position 0,
    // which the V > 0 rule skips. The other samples have a positive V, so just that one pixel is
    // missing from the usual map.
    ClippedTriangle triangle = {0, {{0, 0, 0, 1, 1}, {4, 0, 1, 0, 1}, {0, 4, 0, 0, 1}}, 1};
    Material material;
    material.texture = Texture(4, 4, [](int, int) { return 0x00123456u; });
    Target t(6, 6);
    DrawTexturedClipped(t.image, triangle, material, t.depth.data());
    EXPECT_EQ(Map(t.image, 0x00123456),
              ".111..\n"
              "111...\n"
              "11....\n"
              "1.....\n"
              "......\n"
              "......\n");
}

TEST(FillTexturedTriangle, TexelsOutsideTheTextureAreClamped)
{
    auto texture = Texture(4, 4, Coded);
    Target t(16, 16);
    // U = -40 + 5x and V = 40 - 5y texels over the triangle.
    const FillCorner c[3] = {{0, 0, -40, 40, 1}, {16, 0, 40, 40, 1}, {0, 16, -40, -40, 1}};
    FillTexturedTriangle(t.image, c, *texture, t.depth.data());
    EXPECT_EQ(Pixel(t.image, 0, 0), Coded(0, 3));   // first column, last row
    EXPECT_EQ(Pixel(t.image, 12, 1), Coded(3, 3));  // last column, last row
    EXPECT_EQ(Pixel(t.image, 0, 15), Background);   // V <= 0: not drawn
    // Any other value would come from a read outside the 4 x 4 texels: columns are coded 1 to 4
    // and rows 0 to 3.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = Pixel(t.image, x, y);
            if (p != Background) {
                EXPECT_TRUE((p & 0xFFFF) >= 1 && (p & 0xFFFF) <= 4 && (p >> 16) <= 3) << x << "," << y;
            }
        }
}

}  // namespace

namespace {

// ---- The fill written plainly: each edge's x, 1/z, U and V stepped one by one, each row's pixels
// one after the other, ceil from the library.

struct PlainEdge {
    // Values where the edge crosses row y, and their change per row. w is 1/z, and height is the
    // number of rows left to the edge's lower end.
    float x, xStep, w, wStep, u, uStep, v, vStep;
    int32_t y, height;
};

int32_t PlainColumn(float x, int32_t width)
{
    // Written as a negation so that NaN lands here as well. Together with the next test it keeps
    // the cast within int32_t range, outside of which converting a float is undefined. Inside the
    // range 3.0 gives 3 and 3.2 gives 4.
    if (!(x > -1.0f)) return -1;
    if (x > static_cast<float>(width)) return width;
    return static_cast<int32_t>(std::ceil(x));
}

void PlainFill(Image& target, const FillCorner c[3], const Image& texture, float* depth)
{
    const float x0 = c[0].sx, y0 = c[0].sy, x1 = c[1].sx, y1 = c[1].sy, x2 = c[2].sx, y2 = c[2].sy;
    // One corner out of range rejects the whole triangle; there is no clipping. The negated form
    // also rejects NaN.
    for (int k = 0; k < 3; ++k)
        if (!(c[k].sx >= -1.0f && c[k].sx <= target.width && c[k].sy >= -1.0f && c[k].sy <= target.height)) return;
    // Twice the signed area, the divisor of all gradients below; zero means that the corners are
    // collinear.
    const float d = (x1 - x2) * (y0 - y2) - (x0 - x2) * (y1 - y2);
    if (d == 0.0f) return;
    const float w[3] = {1.0f / c[0].z, 1.0f / c[1].z, 1.0f / c[2].z};
    // Change of a value per pixel to the right, from the plane through its three corner values.
    // With corners (0, 0), (8, 0), (0, 8) and U of 0.5, 8.5, 0.5, d is -64 and the result is 8 *
    // -8 / -64 = 1. U and V go in undivided by z, so the mapping is linear on screen; 1/z serves
    // the depth test alone.
    auto ddx = [&](float c0, float c1, float c2) { return ((c1 - c2) * (y0 - y2) - (c0 - c2) * (y1 - y2)) / d; };
    auto ddy = [&](float c0, float c1, float c2) { return -((c1 - c2) * (x0 - x2) - (c0 - c2) * (x1 - x2)) / d; };
    const float dwdx = ddx(w[0], w[1], w[2]), dwdy = ddy(w[0], w[1], w[2]);
    const float dudx = ddx(c[0].u, c[1].u, c[2].u), dudy = ddy(c[0].u, c[1].u, c[2].u);
    const float dvdx = ddx(c[0].v, c[1].v, c[2].v), dvdy = ddy(c[0].v, c[1].v, c[2].v);
    // The order sees only the y values, so the side of the middle corner holds for clockwise
    // corners. With the other winding left and right are swapped and the rows normally come out
    // empty.
    const CornerOrder order = OrderCorners(y0, y1, y2);
    const int top = order.top, middle = order.middle, bottom = order.bottom;
    const bool middleOnLeft = order.MiddleOnLeft();
    auto edge = [&](int a, int b) {
        const FillCorner& A = c[a];
        const FillCorner& B = c[b];
        PlainEdge e;
        // Rounding both ends up gives the rows with A.sy <= y < B.sy: from 1.3 to 4.0 these are
        // rows 2 and 3. The two short edges therefore neither repeat nor skip the row at the
        // middle corner, and their heights add up to the long edge's.
        const float ya = std::ceil(A.sy);
        e.y = static_cast<int32_t>(ya);
        e.height = static_cast<int32_t>(std::ceil(B.sy)) - e.y;
        const float yPrestep = ya - A.sy;
        // A horizontal edge divides by zero here, but its height is 0, so no row uses the result.
        e.xStep = (B.sx - A.sx) / (B.sy - A.sy);
        e.x = A.sx + yPrestep * e.xStep;
        const float xPrestep = e.x - A.sx;
        // The corner's value is carried down to the first row and sideways to the edge's x there.
        // Without this prestep the texture would shift with the corner's fraction.
        e.w = w[a] + yPrestep * dwdy + xPrestep * dwdx;
        e.wStep = e.xStep * dwdx + dwdy;
        e.u = A.u + yPrestep * dudy + xPrestep * dudx;
        e.uStep = e.xStep * dudx + dudy;
        e.v = A.v + yPrestep * dvdy + xPrestep * dvdx;
        e.vStep = e.xStep * dvdx + dvdy;
        return e;
    };
    auto row = [&](const PlainEdge& left, const PlainEdge& right) {
        // A corner may lie at y = -1, giving a row above the target. It is skipped here while the
        // caller still steps both edges past it.
        if (left.y < 0 || left.y >= target.height) return;
        const int32_t xStart = std::max(PlainColumn(left.x, target.width), 0);
        const int32_t xEnd = std::min(PlainColumn(right.x, target.width), target.width);
        const float xPrestep = static_cast<float>(xStart) - left.x;
        float wx = left.w + xPrestep * dwdx;
        // Positions are kept unsigned because adding the steps may wrap past 32 bits, which is
        // defined for unsigned values and undefined for signed ones.
        uint32_t u = static_cast<uint32_t>(engine3d::ToFixed(left.u + xPrestep * dudx));
        uint32_t v = static_cast<uint32_t>(engine3d::ToFixed(left.v + xPrestep * dvdx));
        const uint32_t du = static_cast<uint32_t>(engine3d::ToFixed(dudx)),
                       dv = static_cast<uint32_t>(engine3d::ToFixed(dvdx));
        for (int32_t x = xStart; x < xEnd; ++x) {
            const int32_t fu = static_cast<int32_t>(u), fv = static_cast<int32_t>(v);
            float& z = depth[left.y * target.width + x];
            // Strictly greater, so equal depth keeps the earlier pixel. Testing fv > 0 first also
            // means that the row below can't be negative.
            if (wx > z && fv > 0) {
                uint32_t r = static_cast<uint32_t>(fv >> 16), col = static_cast<uint32_t>(fu >> 16);
                if (r >= static_cast<uint32_t>(texture.height)) r = texture.height - 1;
                // A negative column turns into a huge unsigned number, so one comparison catches
                // both sides and the sign of fu picks the edge: fu = -32768, half a texel left,
                // shifts to -1 and is clamped to column 0.
                if (col >= static_cast<uint32_t>(texture.width)) col = fu < 0 ? 0 : texture.width - 1;
                target.pixels[target.rowOffsets[left.y] + x] = texture.pixels[r * texture.width + col];
                z = wx;
            }
            // Stepped for hidden pixels too, and by one addition per pixel: the rounding of this
            // running sum is part of what the fill has to match.
            wx += dwdx;
            u += du;
            v += dv;
        }
    };
    auto step = [](PlainEdge& e) {
        e.x += e.xStep;
        e.w += e.wStep;
        e.u += e.uStep;
        e.v += e.vStep;
        ++e.y;
    };
    // The long edge runs on through both halves, while the short edge changes at the middle
    // corner.
    PlainEdge topToBottom = edge(top, bottom), topToMiddle = edge(top, middle), middleToBottom = edge(middle, bottom);
    for (PlainEdge* shortEdge : {&topToMiddle, &middleToBottom})
        for (int32_t n = shortEdge->height; n > 0; --n) {
            // The left edge goes first, as row takes its starting values from that one and uses
            // the right edge only for its x.
            if (middleOnLeft)
                row(*shortEdge, topToBottom);
            else
                row(topToBottom, *shortEdge);
            step(*shortEdge);
            step(topToBottom);
        }
}

TEST(FillTexturedTriangle, DrawsWhatThePlainFillDraws)
{
    std::mt19937 random(1806);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The 1 x 1 texture makes every V zero, so both fills must leave the target as it was.
    const int sizes[][2] = {{1, 1}, {5, 3}, {64, 64}, {128, 32}};
    for (int i = 0; i < 3000; ++i) {
        const int* size = sizes[random() % 4];
        auto texture = Texture(size[0], size[1], Coded);
        const int W = 90, H = 60;
        Target fast(W, H), plain(W, H);
        // A third of the pixels start infinitely far, the rest at up to 0.02. Corner z of 40 to
        // 440 gives 1/z of about 0.0023 to 0.025, so samples both win and lose.
        for (size_t p = 0; p < fast.depth.size(); ++p)
            fast.depth[p] = plain.depth[p] = random() % 3 == 0 ? 0.0f : unit(random) * 0.02f;
        // Six triangles share the targets, so later ones are also tested against depths that the
        // earlier ones wrote.
        for (int t = 0; t < 6; ++t) {
            FillCorner c[3];
            for (FillCorner& k : c) {
                // From -1 to W + 1, so some corners pass the right or bottom limit and both fills
                // have to reject the same triangles.
                k.sx = unit(random) * (W + 2) - 1;
                k.sy = unit(random) * (H + 2) - 1;
                k.u = (unit(random) * 1.4f - 0.2f) * static_cast<float>(size[0] - 1);
                k.v = (unit(random) * 1.4f - 0.2f) * static_cast<float>(size[1] - 1);
                k.z = 40.0f + unit(random) * 400.0f;
            }
            if (t % 3 == 1 && random() % 4 == 0)  // texel positions past the 32-bit 16.16 range
                for (FillCorner& k : c) k.u *= 100000.0f;
            if (t % 3 == 0) {  // small triangles, as most of a scene's
                for (int k = 1; k < 3; ++k) {
                    c[k].sx = std::min<float>(W, c[0].sx + unit(random) * 12);
                    c[k].sy = std::min<float>(H, c[0].sy + unit(random) * 12);
                }
            }
            FillTexturedTriangle(fast.image, c, *texture, fast.depth.data());
            PlainFill(plain.image, c, *texture, plain.depth.data());
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(Pixel(fast.image, x, y), Pixel(plain.image, x, y)) << "case " << i << " at " << x << "," << y;
        // Compared as bytes, which unlike == tells 0 from -0 and accepts no rounding difference.
        ASSERT_EQ(0, std::memcmp(fast.depth.data(), plain.depth.data(), fast.depth.size() * sizeof(float)))
            << "case " << i;
    }
}

}  // namespace
