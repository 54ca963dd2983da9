// Where the SDL window shows the 320 x 240 picture: whole factors centred, the picture's shape below 1x.
#include "platform/SdlBackend.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureRect, LargestWholeFactorCentredOrShapeKept)
{
    const struct {
        int32_t outWidth, outHeight;
        platform::Rect expected;
    } rows[] = {
        {320, 240, {0, 0, 320, 240}},         // exactly 1x
        {640, 480, {0, 0, 640, 480}},         // exactly 2x
        {1024, 768, {32, 24, 992, 744}},      // 3x with borders all round
        {1920, 1080, {320, 60, 1600, 1020}},  // 4x: the height decides
        {1000, 700, {180, 110, 820, 590}},    // a resized window: 2x, not 2.9x
        {639, 479, {159, 119, 479, 359}},     // one pixel short of 2x stays 1x
        {2560, 480, {960, 0, 1600, 480}},     // a wide strip
        {200, 100, {33, 0, 166, 100}},        // smaller than the picture: its shape, as large as fits
        {160, 240, {0, 60, 160, 180}},
        {1, 1, {0, 0, 1, 1}},    // never an empty picture
        {0, 480, {0, 0, 0, 0}},  // no output at all
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.outWidth) + "x" + std::to_string(row.outHeight));
        const platform::Rect r = platform::PictureRect(row.outWidth, row.outHeight, 320, 240);
        EXPECT_EQ(r.left, row.expected.left);
        EXPECT_EQ(r.top, row.expected.top);
        EXPECT_EQ(r.right, row.expected.right);
        EXPECT_EQ(r.bottom, row.expected.bottom);
    }
}

}  // namespace
