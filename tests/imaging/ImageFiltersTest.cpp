// Filters and colour operations: the soften rectangle and its in-place order, the per-pixel colour
// formulas at their edges, the range and boost comparisons, and the alpha built from a key.
#include "ImageTestUtil.h"
#include "imaging/PixelKernels.h"

#include <climits>
#include <functional>

using namespace testimg;

namespace {

// Marks which pixels an operation changed: '1' changed, '0' kept.
std::string Changed(const Image& before, const Image& after)
{
    std::string s;
    for (int32_t y = 0; y < before.height; ++y, s += '\n')
        for (int32_t x = 0; x < before.width; ++x) s += At(before, x, y) != At(after, x, y) ? '1' : '0';
    return s;
}

// Plain in-place soften: each channel of each pixel from the current (partly filtered) image.
void PlainSoften(Image& img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool fivePoint)
{
    for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x) {
            const uint32_t c = At(img, x, y);
            At(img, x, y) = PerChannel(c >> 24, [&](int ch) {
                const uint32_t l = Ch(At(img, x - 1, y), ch), r = Ch(At(img, x + 1, y), ch), m = Ch(c, ch);
                if (!fivePoint) return (l + 2 * m + r) >> 2;
                return (l + 4 * m + r + Ch(At(img, x, y - 1), ch) + Ch(At(img, x, y + 1), ch)) >> 3;
            });
        }
}

TEST(ImageFilters, SoftenRectangles)
{
    // Bright 7 x 5 image with a varied pattern so every filtered pixel changes.
    struct Case {
        int32_t x1, y1, x2, y2;
        int32_t px1, py1, px2, py2;
    };
    const Case cases[] = {
        {0, 0, 7, 5, 1, 1, 5, 3},  // the whole image: outer ring and one more at right and bottom kept
        {2, 1, 4, 3, 2, 1, 4, 3},
        {-9, -9, 3, 2, 1, 1, 3, 2},
        {6, 0, 7, 5, 6, 1, 5, 3},  // x1 = width - 1, x2 pulled back to width - 2: nothing
        {7, 0, 9, 5, 0, 0, 0, 0},  // x1 >= width: nothing
        {3, 0, 2, 5, 0, 0, 0, 0},  // x2 < x1
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, 1, 5, 3},
    };
    std::mt19937 rng(2);
    auto base = Random(7, 5, rng);
    for (const Case& c : cases)
        for (int five = 0; five < 2; ++five) {
            auto a = Clone(*base), b = Clone(*base);
            if (five)
                a->Soften(c.x1, c.y1, c.x2, c.y2);
            else
                a->SoftenH(c.x1, c.y1, c.x2, c.y2);
            PlainSoften(*b, c.px1, c.py1, c.px2, c.py2, five);
            EXPECT_EQ(Diff(*a, *b), "") << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2
                                        << (five ? " 5-point" : "");
        }
}

TEST(ImageFilters, SoftenUsesValuesJustWritten)
{
    auto row = Make(4, 3, {0, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0});
    row->SoftenH(1, 1, 3, 2);
    EXPECT_EQ(Ch(At(*row, 1, 1), 0), 50u);
    EXPECT_EQ(Ch(At(*row, 2, 1), 0), 12u);  // (50 + 0 + 0) >> 2, not (100 + 0 + 0) >> 2

    auto big = Random(320, 200, *std::make_unique<std::mt19937>(4));
    auto before = Clone(*big);
    big->Soften(0, 0, 320, 200);  // columns 1 ... 317 of rows 1 ... 197
    const std::string map = Changed(*before, *big);
    EXPECT_EQ(map.substr(0, 321), std::string(320, '0') + "\n");
    const std::string second = map.substr(321, 321);
    EXPECT_EQ(second.substr(0, 1) + second.substr(318, 3), "000\n");
    EXPECT_EQ(map.substr(198 * 321), std::string(320, '0') + "\n" + std::string(320, '0') + "\n");
}

TEST(ImageFilters, ColourOperations)
{
    struct Case {
        const char* name;
        uint32_t in;
        std::function<void(Image&)> op;
        uint32_t out;
    };
    const Case cases[] = {
        {"grey of red", 0x7FFF0000, [](Image& i) { i.Grayscale(); }, 0x7F555555},
        {"grey rounds down", 0x00010100, [](Image& i) { i.Grayscale(); }, 0x00000000},
        {"grey of white", 0x00FFFFFF, [](Image& i) { i.Grayscale(); }, 0x00FFFFFF},
        {"modulate by white", 0x12FFFFFF, [](Image& i) { i.Modulate(0x00FFFFFF); }, 0x12FEFEFE},
        {"modulate by black", 0x12FFFFFF, [](Image& i) { i.Modulate(0x00000000); }, 0x12000000},
        {"modulate per channel", 0x00804020, [](Image& i) { i.Modulate(0x00FF8040); }, 0x007F2008},
        {"invert", 0x5A10F080, [](Image& i) { i.Invert(); }, 0x5AEF0F7F},
        {"range inside", 0x00141414, [](Image& i) { i.ReplaceRange(0x00000000, 0x00141414); }, 0x00000000},
        {"range lower bound out", 0x00000A0A, [](Image& i) { i.ReplaceRange(0x00000000, 0x00141414); }, 0x00000A0A},
        {"range upper bound out", 0x00150A0A, [](Image& i) { i.ReplaceRange(0x00000000, 0x00141414); }, 0x00150A0A},
        {"range order", 0x00141414, [](Image& i) { i.ReplaceRange(0x00141414, 0x00000000); }, 0x00141414},
        {"range takes A whole", 0x00101010, [](Image& i) { i.ReplaceRange(0xAB202020, 0x00050505); }, 0xAB202020},
        {"boost blue at threshold", 0x00000064, [](Image& i) { i.BoostBlue(0x00010203, 100); }, 0x00000064},
        {"boost blue above", 0x00000065, [](Image& i) { i.BoostBlue(0x00010203, 100); }, 0x00010268},
        {"boost blue threshold byte", 0x00000065, [](Image& i) { i.BoostBlue(0x00010203, 357); }, 0x00000065},
        {"boost blue ties red", 0x00650065, [](Image& i) { i.BoostBlue(0x00010203, 0); }, 0x00650065},
        {"boost stops at 255", 0x7F1020F0, [](Image& i) { i.BoostBlue(0x00F0F020, 0); }, 0x7FFFFFFF},
        {"boost red", 0x00F01020, [](Image& i) { i.BoostRed(0x00203040, 200); }, 0x00FF4060},
        {"boost red needs red first", 0x00F0F020, [](Image& i) { i.BoostRed(0x00203040, 0); }, 0x00F0F020},
    };
    for (const Case& c : cases) {
        auto img = Filled(3, 1, c.in);
        img->SetError("kept");
        c.op(*img);
        EXPECT_EQ(At(*img, 2, 0), c.out) << c.name;
        EXPECT_STREQ(img->errorText, "kept") << c.name;
    }
    std::mt19937 rng(6);
    auto img = Random(9, 4, rng);
    auto before = Clone(*img);
    img->Invert();
    img->Invert();
    EXPECT_EQ(Diff(*img, *before), "");
}

// Plain key alpha: first pass 0 or 255, then the in-place 5 x 5 average with clamped coordinates.
void PlainBuildAlpha(Image& img, uint32_t key)
{
    for (int32_t i = 0; i < img.width * img.height; ++i) {
        const uint32_t p = img.pixels[i];
        const bool match = Ch(p, 0) == Ch(key, 0) || Ch(p, 1) == Ch(key, 1) || Ch(p, 2) == Ch(key, 2);
        img.pixels[i] = (p & 0x00FFFFFF) | (match ? 0u : 0xFF000000u);
    }
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x) {
            uint32_t sum = 0;
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i)
                    sum += At(img, std::clamp(x + i, 0, img.width - 1), std::clamp(y + j, 0, img.height - 1)) >> 24;
            At(img, x, y) = (At(img, x, y) & 0x00FFFFFF) | ((sum / 25) << 24);
        }
}

TEST(ImageFilters, BuildAlpha)
{
    auto none = Filled(4, 3, 0x00101010);
    none->BuildAlpha(0x00000000);
    for (uint32_t w : Words(*none)) EXPECT_EQ(w, 0xFF101010u);
    auto all = Filled(4, 3, 0xFF00FF00);
    all->BuildAlpha(0x00000000);
    for (uint32_t w : Words(*all)) EXPECT_EQ(w, 0x0000FF00u);
    auto one = Filled(1, 1, 0x00808080);
    one->BuildAlpha(0x00000000);
    EXPECT_EQ(At(*one, 0, 0), 0xFF808080u);

    // One background pixel in the corner of 3 x 3: counted 9 times, then the in-place order.
    auto corner = Filled(3, 3, 0x00404040);
    At(*corner, 0, 0) = 0x00400040;  // green 0 matches the black key
    corner->BuildAlpha(0x00000000);
    EXPECT_EQ(At(*corner, 0, 0) >> 24, (16u * 255) / 25);
    EXPECT_FALSE(corner->hasAlpha);

    std::mt19937 rng(12);
    for (int iter = 0; iter < 300; ++iter) {
        const int32_t w = iter < 60 ? 1 + iter % 9 : 1 + static_cast<int32_t>(rng() % 40);
        const int32_t h = iter < 60 ? 1 + iter % 7 : 1 + static_cast<int32_t>(rng() % 30);
        auto a = Random(w, h, rng);
        const uint32_t key = iter % 2 ? 0x00000000u : static_cast<uint32_t>(rng());
        for (int32_t i = 0; i < a->width * a->height; ++i)
            if (rng() % 3 == 0)
                a->pixels[i] = (a->pixels[i] & 0xFFFFFF00) | (key & 0xFF);  // some blue as the key's: background
        auto b = Clone(*a);
        a->BuildAlpha(key);
        PlainBuildAlpha(*b, key);
        ASSERT_EQ(Diff(*a, *b), "") << iter << ": " << w << "x" << h;
    }
}

TEST(ImageFilters, UnusableImageIsLeftAlone)
{
    Image broken(2, 2);
    ASSERT_EQ(broken.Resize(INT_MAX, INT_MAX), 0);
    broken.SoftenH(0, 0, 10, 10);
    broken.Soften(0, 0, 10, 10);
    broken.Grayscale();
    broken.Modulate(0);
    broken.Invert();
    broken.ReplaceRange(0, 0x00FFFFFF);
    broken.BoostBlue(0, 0);
    broken.BoostRed(0, 0);
    broken.BuildAlpha(0);
    EXPECT_FALSE(broken.IsUsable());
}

}  // namespace

namespace {

// The colour operations against their formulas, one pixel at a time, on random images of sizes
// that leave every count of pixels after the last group of four.
TEST(ImageFilters, ColourOperationsMatchTheirFormulas)
{
    std::mt19937 rng(33);
    for (int iter = 0; iter < 200; ++iter) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 13), h = 1 + static_cast<int32_t>(rng() % 5);
        auto img = Random(w, h, rng);
        for (int32_t i = 0; i < w * h; i += 3)  // some pixels near the range bounds
            img->pixels[i] = (img->pixels[i] & 0xFF000000u) | (rng() % 0x30 * 0x010101u);
        const uint32_t colourA = rng() & (iter % 2 ? 0xFFFFFFFFu : 0x00303030u), colourB = rng() % 0x40 * 0x010101u;

        auto grey = Clone(*img), tint = Clone(*img), range = Clone(*img);
        grey->Grayscale();
        tint->Modulate(colourA);
        range->ReplaceRange(colourA, colourB);
        for (int32_t i = 0; i < w * h; ++i) {
            const uint32_t p = img->pixels[i];
            const uint32_t g = (Ch(p, 0) + Ch(p, 1) + Ch(p, 2)) / 3;
            ASSERT_EQ(grey->pixels[i], PerChannel(p >> 24, [&](int) { return g; })) << "grey " << i;
            ASSERT_EQ(tint->pixels[i], PerChannel(p >> 24, [&](int c) { return Ch(p, c) * Ch(colourA, c) >> 8; }))
                << "tint " << i;
            bool inside = true;
            for (int c = 0; c < 3; ++c)
                inside = inside && Ch(p, c) > std::min(Ch(colourA, c), Ch(colourB, c)) &&
                    Ch(p, c) <= std::max(Ch(colourA, c), Ch(colourB, c));
            ASSERT_EQ(range->pixels[i], inside ? colourA : p) << "range " << i;
        }
    }
}

TEST(ImageFilters, GreyMixedIntoAnotherRow)
{
    // The row turns grey and the other row takes the mix of each original pixel with its grey, alpha of
    // the original kept, at the weights' ends and between; every count of pixels after a group of four.
    std::mt19937 rng(12);
    for (uint32_t w : {0u, 1u, 128u, 254u, 255u, 256u})
        for (int32_t n = 0; n < 10; ++n) {
            auto img = Random(n + 1, 1, rng);
            const auto original = Words(*img);
            std::vector<uint32_t> out(n + 1, 0x12345678);
            imaging::GreyMixRow(img->pixels.get(), out.data(), n, w);
            for (int32_t i = 0; i <= n; ++i) {
                const uint32_t p = original[i];
                const uint32_t g = (Ch(p, 0) + Ch(p, 1) + Ch(p, 2)) / 3;
                const uint32_t grey = i < n ? PerChannel(p >> 24, [&](int) { return g; }) : p;
                const uint32_t mix = i < n
                    ? PerChannel(p >> 24, [&](int c) { return (g * w + Ch(p, c) * (256 - w)) >> 8; })
                    : 0x12345678u;
                ASSERT_EQ(img->pixels[i], grey) << "w " << w << " n " << n << " at " << i;
                ASSERT_EQ(out[i], mix) << "w " << w << " n " << n << " at " << i;
            }
        }
}

TEST(ImageFilters, BlendWrittenBackOverItsSource)
{
    // Both rows end as the blend of the first with the second, whole words; every count of pixels
    // after a group of four, levels at their ends.
    std::mt19937 rng(13);
    for (uint32_t level : {0u, 1u, 128u, 255u})
        for (int32_t n = 0; n < 10; ++n) {
            auto d = Random(n + 1, 1, rng), s = Random(n + 1, 1, rng);
            const auto before = Words(*d), source = Words(*s);
            imaging::BlendConstBackRow(d->pixels.get(), s->pixels.get(), n, level);
            for (int32_t i = 0; i <= n; ++i) {
                const uint32_t p = before[i], q = source[i];
                const uint32_t mix =
                    PerChannel(p >> 24, [&](int c) { return (Ch(q, c) * level + Ch(p, c) * (256 - level)) >> 8; });
                ASSERT_EQ(d->pixels[i], i < n ? mix : p) << "level " << level << " n " << n << " at " << i;
                ASSERT_EQ(s->pixels[i], i < n ? mix : q) << "level " << level << " n " << n << " at " << i;
            }
        }
}

TEST(ImageFilters, GreyDividesEverySumByThree)
{
    // Every channel sum 0 ... 765, spread over blue, green and red.
    auto img = std::make_unique<Image>(766, 1);
    for (uint32_t sum = 0; sum <= 765; ++sum) {
        const uint32_t b = std::min(sum, 255u), g = std::min(sum - b, 255u), r = sum - b - g;
        img->pixels[sum] = r << 16 | g << 8 | b;
    }
    img->Grayscale();
    for (uint32_t sum = 0; sum <= 765; ++sum) ASSERT_EQ(img->pixels[sum], sum / 3 * 0x010101u) << sum;
}

}  // namespace
