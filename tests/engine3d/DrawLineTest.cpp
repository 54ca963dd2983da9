// DrawLine: the exact pixels of the two-pixel line, and companions outside the image dropped.
#include "engine3d/DrawLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <utility>

#include "SceneFixtures.h"

namespace {

using fixtures::Pixel;

constexpr uint32_t Background = 0xAA555555;

using Pixels = std::map<std::pair<int, int>, uint32_t>;

// Every pixel of the image must be the expected one, or the background where none is listed.
void ExpectExactly(const Image& img, const Pixels& expected)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const auto it = expected.find({x, y});
            EXPECT_EQ(Pixel(img, x, y), it == expected.end() ? Background : it->second) << x << "," << y;
        }
}

TEST(DrawLine, HorizontalLineGetsABlackCompanionBelow)
{
    Image img(24, 54);
    img.Clear(Background);
    DrawLine(img, 10, 50, 20, 50, 0xFF336699);
    Pixels expected = {{{10, 50}, 0xFF336699}};
    for (int x = 11; x <= 19; ++x) {
        expected[{x, 50}] = 0x00336699;
        expected[{x, 51}] = 0x00000000;
    }
    ExpectExactly(img, expected);
}

TEST(DrawLine, ColourSplitsBetweenNearestPixelAndCompanion)
{
    struct Case {
        int x0, y0, x1, y1;
        Pixels expected;
    } cases[] = {
        {0,
         0,
         4,
         2,
         {{{0, 0}, 0xFF0000},
          {{1, 0}, 128 << 16},
          {{1, 1}, 127 << 16},
          {{2, 1}, 255 << 16},
          {{2, 0}, 0},
          {{3, 1}, 128 << 16},
          {{3, 2}, 127 << 16}}},
        {0,
         0,
         2,
         4,
         {{{0, 0}, 0xFF0000},
          {{0, 1}, 128 << 16},
          {{1, 1}, 127 << 16},
          {{1, 2}, 255 << 16},
          {{0, 2}, 0},
          {{1, 3}, 128 << 16},
          {{2, 3}, 127 << 16}}},
        {5, 5, 6, 5, {{{5, 5}, 0xFF0000}}},  // length 1: only the start
        {5, 5, 5, 5, {{{5, 5}, 0xFF0000}}},
        {3, 6, 3, 3, {{{3, 6}, 0xFF0000}, {{3, 5}, 0xFF0000}, {{4, 5}, 0}, {{3, 4}, 0xFF0000}, {{4, 4}, 0}}},
    };
    for (const Case& c : cases) {
        Image img(8, 8);
        img.Clear(Background);
        DrawLine(img, c.x0, c.y0, c.x1, c.y1, 0x00FF0000);
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        ExpectExactly(img, c.expected);
    }
}

TEST(DrawLine, CompanionsAndPointsOutsideTheImageAreDropped)
{
    Image img(6, 6);
    img.Clear(Background);
    DrawLine(img, 0, 5, 5, 5, 0x00FFFFFF);  // along the last row: companions below are dropped
    DrawLine(img, 5, 0, 5, 4, 0x00FFFFFF);  // along the last column: companions to the right
    Pixels expected;
    for (int i = 0; i <= 4; ++i) expected[{i, 5}] = 0x00FFFFFF;  // (5, 5), the end point, is not written
    for (int i = 0; i <= 3; ++i) expected[{5, i}] = 0x00FFFFFF;
    ExpectExactly(img, expected);
}

// The line as a plain loop over every step, writing only inside the image.
void PlainLine(Image& img, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour)
{
    auto plot = [&](int64_t x, int64_t y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.pixels[img.rowOffsets[y] + x] = c;
    };
    auto part = [](uint32_t c, int64_t e, int64_t span) {
        const int64_t m = e < 0 ? -e : e;
        return uint32_t((((c >> 16) & 255) * m / span) << 16 | (((c >> 8) & 255) * m / span) << 8 |
                        ((c & 255) * m / span));
    };
    plot(x0, y0, colour);
    const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), sx = x1 > x0 ? 1 : -1, sy = y1 > y0 ? 1 : -1;
    const uint32_t rgb = colour & 0xFFFFFF;
    int64_t x = x0, y = y0, e = 0;
    if (dx >= dy) {
        for (int64_t i = 1; i < dx; ++i) {
            x += sx;
            e += dy;
            if (2 * e > dx) {
                y += sy;
                e -= dx;
            }
            plot(x, y, rgb - part(rgb, e, dx));
            plot(x, e > 0 ? y + sy : y - sy, part(rgb, e, dx));
        }
    } else {
        for (int64_t i = 1; i < dy; ++i) {
            y += sy;
            e += dx;
            if (2 * e > dy) {
                x += sx;
                e -= dy;
            }
            plot(x, y, rgb - part(rgb, e, dy));
            plot(e > 0 ? x + sx : x - sx, y, part(rgb, e, dy));
        }
    }
}

// Lines that start or end far outside the image skip to where they enter it and still give
// exactly the pixels of the plain step-by-step loop.
TEST(DrawLine, MatchesThePlainLoopForLinesCrossingTheImage)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> coordinate(-400, 400);
    for (int i = 0; i < 2000; ++i) {
        const int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
        const uint32_t colour = i % 2 ? 0x00C08040 : static_cast<uint32_t>(random());
        Image fast(40, 30), plain(40, 30);
        fast.Clear(Background);
        plain.Clear(Background);
        DrawLine(fast, x0, y0, x1, y1, colour);
        PlainLine(plain, x0, y0, x1, y1, colour);
        for (int p = 0; p < 40 * 30; ++p)
            ASSERT_EQ(fast.pixels[p], plain.pixels[p]) << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
    // Lines within the image and just over its edges: the form without checks, and its limits.
    std::uniform_int_distribution<int> near(-2, 42);
    for (int i = 0; i < 2000; ++i) {
        const int x0 = near(random), y0 = near(random) * 3 / 4, x1 = near(random), y1 = near(random) * 3 / 4;
        Image fast(40, 30), plain(40, 30);
        fast.Clear(Background);
        plain.Clear(Background);
        DrawLine(fast, x0, y0, x1, y1, 0x00C08040);
        PlainLine(plain, x0, y0, x1, y1, 0x00C08040);
        for (int p = 0; p < 40 * 30; ++p)
            ASSERT_EQ(fast.pixels[p], plain.pixels[p]) << x0 << "," << y0 << " -> " << x1 << "," << y1;
    }
    // Spans on both sides of 2^16 and up to 2^24 - 1, where the colour shares change from one
    // multiply to another for the division.
    const int64_t longLines[][4] = {{-16777000, 3, 214, 29},     {-9000001, -5000000, 7000000, 4000003},
                                    {5, -12345678, 33, 4433221}, {-16777214, 0, 1, 25},
                                    {-65500, 2, 35, 27},         {-65501, 2, 35, 27},
                                    {7, -65000, 30, 535}};
    for (const auto& l : longLines) {
        Image fast(40, 30), plain(40, 30);
        fast.Clear(Background);
        plain.Clear(Background);
        DrawLine(fast, int32_t(l[0]), int32_t(l[1]), int32_t(l[2]), int32_t(l[3]), 0x00FFFEFD);
        PlainLine(plain, l[0], l[1], l[2], l[3], 0x00FFFEFD);
        for (int p = 0; p < 40 * 30; ++p)
            ASSERT_EQ(fast.pixels[p], plain.pixels[p]) << l[0] << "," << l[1] << " -> " << l[2] << "," << l[3];
    }
    Image huge(4, 4);
    huge.Clear(Background);
    DrawLine(huge, 2, 2000000000, 3, -2000000000, 0x00FFFFFF);  // skips two billion steps
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ((Pixel(huge, 2, y) & 0xFF) + (Pixel(huge, 3, y) & 0xFF), 0xFFu) << y;  // split across x = 2, 3
}

TEST(DrawWireTriangle, EachCornerStartsOneLine)
{
    Image img(8, 8);
    img.Clear(Background);
    DrawWireTriangle(img, 1, 1, 6, 1, 1, 6, 0x00FFFFFF);
    for (auto corner : {std::make_pair(1, 1), std::make_pair(6, 1), std::make_pair(1, 6)})
        EXPECT_EQ(Pixel(img, corner.first, corner.second), 0x00FFFFFFu);
    EXPECT_EQ(Pixel(img, 3, 1), 0x00FFFFFFu);  // top edge, drawn leftwards from (6, 1)
    EXPECT_EQ(Pixel(img, 3, 2), 0x00000000u);  // its black companion below (sy is -1)
    EXPECT_EQ(Pixel(img, 1, 3), 0x00FFFFFFu);  // left edge, drawn upwards from (1, 6)
}

}  // namespace
