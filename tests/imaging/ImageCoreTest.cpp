// Image core: construction state, resize, clear, the FillRect clamping and the row lookup.
#include "imaging/Image.h"

#include <gtest/gtest.h>

namespace {

// Returns a 0/1 map of the pixels equal to colour, row by row.
std::string Coverage(const Image& img, uint32_t colour)
{
    std::string s;
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) s += img.pixels[img.rowOffsets[y] + x] == colour ? '1' : '0';
        s += '\n';
    }
    return s;
}

TEST(ImageCore, NewImageState)
{
    Image img;
    EXPECT_EQ(img.width, 1);
    EXPECT_EQ(img.height, 1);
    EXPECT_EQ(img.keyMode, 0);
    EXPECT_EQ(img.hasAlpha, 0);
    EXPECT_EQ(img.keyColour, 0u);
    EXPECT_STREQ(img.errorText, "");
    EXPECT_EQ(img.byteSize, 4);
}

TEST(ImageCore, ResizeKeepsErrorTextAndFillsRowTable)
{
    Image img(320, 200);
    img.SetError("earlier");
    EXPECT_EQ(img.Resize(320, 200), 1);
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.byteSize, 320 * 200 * 4);
    EXPECT_STREQ(img.errorText, "earlier");
    EXPECT_EQ(img.RowOffset(3), 960);
    EXPECT_EQ(img.RowOffset(-1), -1);
    EXPECT_EQ(img.RowOffset(200), -1);
}

TEST(ImageCore, ResizeFailureLeavesZeroSize)
{
    Image img(4, 4);
    EXPECT_EQ(img.Resize(100000, 100000), 0);
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.height, 0);
    EXPECT_EQ(img.byteSize, 0);  // still width * height * 4
    EXPECT_FALSE(img.IsUsable());
    EXPECT_STREQ(img.errorText, "Not enought memory to change size of the buffer");
    img.Clear(1);  // must not touch a missing block
    img.FillRect(0, 0, 10, 10, 1);
}

TEST(ImageCore, ClearStoresWholeWord)
{
    Image img(3, 2);
    img.SetError("x");
    img.Clear(0x00FFFFFF);
    EXPECT_STREQ(img.errorText, "");
    for (int i = 0; i < 6; ++i) EXPECT_EQ(img.pixels[i], 0x00FFFFFFu);
}

TEST(ImageCore, FillRectClamping)
{
    struct Case {
        int32_t x1, y1, x2, y2;
        const char* map;
    };
    // 5 x 4 image; bounds equal to the size reach the edge, larger ones stop one short.
    const Case cases[] = {
        {0, 0, 5, 4, "11111\n11111\n11111\n11111\n"},
        {0, 0, 4, 3, "11110\n11110\n11110\n00000\n"},
        {3, 1, 1, 3, "00000\n00000\n00000\n00000\n"},  // x2 < x1: nothing
        {-5, -5, 2, 2, "11000\n11000\n00000\n00000\n"},
        {1, 1, 400, 3, "00000\n01110\n01110\n00000\n"},  // x2 pulled back to width - 1
        {0, 3, 5, 4, "00000\n00000\n00000\n11111\n"},    // exactly the last row
        {4, 0, 5, 4, "00001\n00001\n00001\n00001\n"},    // exactly the last column
        {9, 9, 12, 12, "00000\n00000\n00000\n00000\n"},  // x1 and x2 both pulled to width - 1
    };
    for (const Case& c : cases) {
        Image img(5, 4);
        img.Clear(0);
        img.FillRect(c.x1, c.y1, c.x2, c.y2, 7);
        EXPECT_EQ(Coverage(img, 7), c.map) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

}  // namespace

namespace {

TEST(ImageCore, FillRectLongRuns)
{
    // Runs long enough for the block stores, starting and ending off their alignment.
    const int32_t bounds[][2] = {{0, 70}, {1, 69}, {3, 64}, {5, 22}, {17, 18}};
    for (const auto& b : bounds) {
        Image img(70, 3);
        img.Clear(0);
        img.FillRect(b[0], 1, b[1], 2, 0xFF00FF00);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 70; ++x) {
                const bool inside = y == 1 && x >= b[0] && x < b[1];
                ASSERT_EQ(img.pixels[img.rowOffsets[y] + x], inside ? 0xFF00FF00u : 0u)
                    << b[0] << "-" << b[1] << " at " << x;
            }
    }
}

}  // namespace
