// Box blurs and their division tables: window and divisor, margins, the running sums against plain
// window sums, wide radii whose sums pass the end of the last table, and the fallbacks.
#include "ImageTestUtil.h"
#include "imaging/DivisionTables.h"

#include <array>
#include <climits>
#include <functional>

using namespace testimg;

namespace {

const DivisionTables& Tables()
{
    static DivisionTables tables;
    static const bool built = tables.Build([](int) { return true; });
    EXPECT_TRUE(built);
    return tables;
}

TEST(DivisionTables, EntriesAndStops)
{
    const DivisionTables& t = Tables();
    EXPECT_EQ(t.Size(0), 0u);
    for (int n = 1; n < 256; ++n) {  // every entry of every table
        ASSERT_EQ(t.Size(n), 256u * n);
        for (uint32_t s = 0; s < 256u * n; ++s) ASSERT_EQ(t.Entry(n, s), s / n) << s << " / " << n;
    }
    DivisionTables partial;
    int calls = 0;
    EXPECT_FALSE(partial.Build([&](int n) {
        ++calls;
        return n < 3;
    }));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(partial.Size(3), 768u);
    EXPECT_EQ(partial.Size(4), 0u);
}

// ---- Plain form: each output pixel from its own window sum.

enum class Kind { Vertical, Copy, Blend };

uint32_t Divide(int64_t sum, int32_t r)
{
    const int64_t index = std::min(2 * r, 255);
    return static_cast<uint32_t>(std::clamp<int64_t>(sum, 0, 256 * index - 1) / index);
}

// One output pixel from its window's four channel sums.
void Emit(Kind kind, uint32_t& d, const int64_t sum[4], int32_t r, uint32_t L, bool srcHasAlpha)
{
    const uint32_t a = Divide(sum[3], r);
    const auto blurred = [&](int c) { return Divide(sum[c], r); };
    const auto mix = [&](uint32_t w, uint32_t alpha) {
        return PerChannel(alpha, [&](int c) { return (blurred(c) * w + Ch(d, c) * (256 - w)) >> 8; });
    };
    if (kind == Kind::Vertical)
        d = PerChannel(d >> 24, blurred);
    else if (kind == Kind::Copy)
        d = mix(a, a);
    else if (!srcHasAlpha)
        d = mix(L, d >> 24);
    else if (a != 0)
        d = mix(a > 256 - L ? a - (256 - L) : 0, d >> 24);
}

// The destination columns [c0, c1) and rows [r0, r1) a blur of src placed at (x, y) writes; false when none.
bool OutputArea(Kind kind, const Image& dst, const Image& src, int32_t r, int64_t x, int64_t y, int64_t& c0,
                int64_t& c1, int64_t& r0, int64_t& r1)
{
    const int64_t W = dst.width, H = dst.height, sw = src.width, sh = src.height;
    if (x + sw < 0 || x > W) return false;
    const bool vertical = kind == Kind::Vertical;
    c0 = std::max<int64_t>(vertical ? x : x - r, 0), c1 = std::min<int64_t>(x + sw + (vertical ? 0 : r), W);
    r0 = std::max<int64_t>(vertical ? y - r : y, 0), r1 = std::min<int64_t>(y + sh + (vertical ? r : 0), H);
    return true;
}

void PlainBlur(Kind kind, Image& dst, const Image& src, int32_t radius, int64_t x, int64_t y, int32_t level)
{
    const int32_t r = radius & 0xFF;
    const int64_t sw = src.width, sh = src.height;
    const bool vertical = kind == Kind::Vertical;
    int64_t c0, c1, r0, r1;
    if (!OutputArea(kind, dst, src, r, x, y, c0, c1, r0, r1)) return;
    const uint32_t L = level & 0xFF;
    for (int64_t dy = r0; dy < r1; ++dy)
        for (int64_t dx = c0; dx < c1; ++dx) {
            int64_t sum[4] = {};
            for (int64_t k = -r; k <= r; ++k) {
                const int64_t sx = dx - x + (vertical ? 0 : k), sy = dy - y + (vertical ? k : 0);
                if (k == 0 || sx < 0 || sx >= sw || sy < 0 || sy >= sh) continue;
                for (int c = 0; c < 4; ++c) sum[c] += Ch(At(src, sx, sy), c);
            }
            Emit(kind, At(dst, dx, dy), sum, r, L, src.hasAlpha);
        }
}

// The blur of an image into itself, one pixel after the other in the order the rows (or, vertically, the
// columns) are walked: the window's sums move by two samples entering and two leaving, each read from the
// image as it is at that moment, so samples already blurred leave the window in their new colours.
void RunningBlurInPlace(Kind kind, Image& img, int32_t radius, int64_t x, int64_t y, int32_t level)
{
    const int32_t r = radius & 0xFF;
    const int64_t W = img.width, H = img.height;
    const bool vertical = kind == Kind::Vertical;
    int64_t c0, c1, r0, r1;
    if (!OutputArea(kind, img, img, r, x, y, c0, c1, r0, r1)) return;
    const uint32_t L = level & 0xFF;
    // Sample q along the line (column sx or row sy of the source), zero outside.
    const auto sample = [&](int64_t line, int64_t q) -> uint32_t {
        const int64_t n = vertical ? H : W;
        if (q < 0 || q >= n) return 0;
        return vertical ? At(img, line, q) : At(img, q, line);
    };
    const int64_t lines0 = vertical ? c0 : r0, lines1 = vertical ? c1 : r1;
    for (int64_t out = lines0; out < lines1; ++out) {
        const int64_t line = vertical ? out - x : out - y;
        const int64_t first = vertical ? r0 - y : c0 - x, count = vertical ? r1 - r0 : c1 - c0;
        int64_t sum[4] = {};
        const auto add = [&](uint32_t p, int sign) {
            for (int c = 0; c < 4; ++c) sum[c] += sign * int64_t{Ch(p, c)};
        };
        for (int64_t q = first - r; q <= first + r; ++q)
            if (q != first) add(sample(line, q), 1);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t c = first + i;
            if (i > 0) {
                const uint32_t in1 = sample(line, c + r), in2 = sample(line, c - 1);
                const uint32_t out1 = sample(line, c), out2 = sample(line, c - r - 1);
                add(in1, 1), add(in2, 1), add(out1, -1), add(out2, -1);
            }
            Emit(kind, vertical ? At(img, out, r0 + i) : At(img, c0 + i, out), sum, r, L, img.hasAlpha);
        }
    }
}

void FastBlur(Kind kind, Image& dst, const Image& src, int32_t radius, int32_t x, int32_t y, int32_t level)
{
    if (kind == Kind::Vertical)
        dst.BoxBlur(src, Tables(), radius, x, y);
    else if (kind == Kind::Copy)
        dst.BoxBlurCopy(src, Tables(), radius, x, y);
    else
        dst.BoxBlurBlend(src, Tables(), radius, x, y, level);
}

const char* Name(Kind k)
{
    return k == Kind::Vertical ? "BoxBlur" : k == Kind::Copy ? "BoxBlurCopy" : "BoxBlurBlend";
}

TEST(ImageBlur, RunningSumsMatchWindowSums)
{
    std::mt19937 rng(77);
    const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    const int32_t radii[] = {3, 4, 7, 12, 127, 128, 200, 255, 256 + 9};
    for (Kind kind : {Kind::Vertical, Kind::Copy, Kind::Blend})
        for (int iter = 0; iter < 150; ++iter) {
            const int32_t radius = iter < 9 ? radii[iter] : pick(3, 40);
            auto dst = Random(pick(1, 70), pick(1, 24), rng);
            auto src = Random(pick(1, 70), pick(1, 24), rng);
            src->hasAlpha = pick(0, 1);
            const int32_t x = pick(-80, 75), y = pick(-30, 28), level = pick(0, 300);
            auto a = Clone(*dst), b = Clone(*dst);
            FastBlur(kind, *a, *src, radius, x, y, level);
            PlainBlur(kind, *b, *src, radius, x, y, level);
            ASSERT_EQ(Diff(*a, *b), "") << Name(kind) << " r " << radius << " src " << src->width << "x" << src->height
                                        << " dst " << dst->width << "x" << dst->height << " at " << x << "," << y
                                        << " level " << level << " alpha " << src->hasAlpha;
        }
}

TEST(ImageBlur, EveryRadiusBelowTheClampDividesExactly)
{
    // Each radius 3 ... 127 has its own divisor; bright samples drive the window sums up to 255 * 2r,
    // dark ones spread them over the rest of the range. Five columns: a group of four and one left over.
    std::mt19937 rng(5);
    for (int32_t radius = 3; radius < 128; ++radius) {
        auto src = Random(5, 2 * radius + 6, rng);
        for (int32_t y = 0; y < src->height; y += 2) At(*src, y % 5, y) = 0xFFFFFFFF;
        for (int32_t y = radius; y < src->height; ++y)
            if (y % 3 != 0) At(*src, 1, y) |= 0x00F0F0F0;
        auto a = Random(5, src->height, rng);
        auto b = Clone(*a);
        FastBlur(Kind::Vertical, *a, *src, radius, 0, 0, 0);
        PlainBlur(Kind::Vertical, *b, *src, radius, 0, 0, 0);
        ASSERT_EQ(Diff(*a, *b), "") << "r " << radius;
    }
}

TEST(ImageBlur, WindowLeavesOutItsCentre)
{
    auto uniform = Filled(30, 30, 0x00C8C8C8);  // 20 samples of 200 sum to 4000, divided by 20
    auto out = Filled(30, 30, 0);
    out->BoxBlur(*uniform, Tables(), 10, 0, 0);
    EXPECT_EQ(At(*out, 15, 15), 0x00C8C8C8u);

    auto dot = Filled(1, 9, 0);
    At(*dot, 0, 4) = 0x00FFFFFF;
    auto column = Filled(1, 9, 0x77000000);
    column->BoxBlur(*dot, Tables(), 3, 0, 0);
    std::vector<uint32_t> expected(9, 0x77000000);
    for (int row : {1, 2, 3, 5, 6, 7}) expected[row] = 0x772A2A2A;  // 255 / 6 = 42; alpha bytes kept
    EXPECT_EQ(Words(*column), expected);
}

TEST(ImageBlur, MarginsFadeAndReachEveryRow)
{
    auto src = Filled(320, 200, 0x00FFFFFF);
    auto dst = Filled(320, 200, 0x00123456);
    dst->BoxBlur(*src, Tables(), 63, 0, 0);
    for (int y = 0; y < 200; ++y) ASSERT_NE(At(*dst, 5, y), 0x00123456u) << y;
    EXPECT_EQ(At(*dst, 5, 0), 0x007F7F7Fu);  // 63 of 126 samples inside: half bright
    EXPECT_EQ(At(*dst, 5, 100), 0x00FFFFFFu);
    EXPECT_EQ(At(*dst, 5, 199), 0x007F7F7Fu);
}

TEST(ImageBlur, WideRadiiStayInsideTheTable)
{
    // Radius 127 divides by 254, 128 by 255; from 128 on a uniform area reads 2r * v / 255, and a
    // window sum past the last entry of table 255 reads as that entry.
    struct Case {
        int32_t radius;
        uint32_t value;
        uint32_t expected;
    };
    const Case cases[] = {
        {127, 0xFF, 0xFF}, {128, 0xC8, 0xC8}, {128, 0xFF, 0xFF},
        {200, 0x64, 0x9C}, {200, 0xFF, 0xFF}, {255, 0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        auto src = Filled(600, 1, 0xFF000000 | c.value * 0x010101u);
        for (Kind kind : {Kind::Vertical, Kind::Copy, Kind::Blend}) {
            auto tall = Filled(1, 600, 0xFF000000 | c.value * 0x010101u);
            auto dst = Filled(600, 600, 0);
            FastBlur(kind, *dst, kind == Kind::Vertical ? *tall : *src, c.radius, 0, 0, 255);
            const uint32_t got = kind == Kind::Vertical ? At(*dst, 0, 300) : At(*dst, 300, 0);
            const uint32_t expected = kind == Kind::Vertical ? c.expected : (c.expected * 255) >> 8;  // weight 255
            EXPECT_EQ(got & 0xFF, expected) << Name(kind) << " r " << c.radius << " v " << c.value;
        }
    }
}

TEST(ImageBlur, AlphaOfTheCopyAndLevelsOfTheBlend)
{
    // One opaque white pixel at column 8: the blurred alpha lands in the destination's alpha bytes;
    // at the pixel's own column the window is empty, alpha 0 keeps the colour.
    auto dot = Filled(1, 1, 0xFFFFFFFF);
    auto dst = Filled(20, 1, 0x99204060);
    dst->BoxBlurCopy(*dot, Tables(), 3, 8, 0);
    const uint32_t a = 255 / 6;
    const uint32_t lit = (a << 24) |
        PerChannel(0, [&](int c) { return (a * a + Ch(0x204060, c) * (256 - a)) >> 8; });  // colour blurred to 42 too
    std::vector<uint32_t> expected(20, 0x99204060);
    for (int col : {5, 6, 7, 9, 10, 11}) expected[col] = lit;
    expected[8] = 0x00204060;
    EXPECT_EQ(Words(*dst), expected);

    std::mt19937 rng(1);
    auto src = Random(10, 6, rng);
    auto img = Random(12, 8, rng);
    auto before = Clone(*img);
    img->BoxBlurBlend(*src, Tables(), 9, 1, 1, 0);
    img->BoxBlurBlend(*src, Tables(), 9, 1, 1, 256);
    EXPECT_EQ(Diff(*img, *before), "");
}

TEST(ImageBlur, SmallRadiiFallBack)
{
    std::mt19937 rng(21);
    auto src = Random(9, 7, rng);
    src->hasAlpha = 1;
    for (int32_t radius : {0, 1, 2, 258, -256}) {
        auto base = Random(11, 8, rng);
        const std::function<void(Image&)> pairs[][2] = {
            {[&](Image& d) { d.BoxBlur(*src, Tables(), radius, -2, 3); }, [&](Image& d) { d.Copy(*src, -2, 3); }},
            {[&](Image& d) { d.BoxBlurCopy(*src, Tables(), radius, 4, -1); },
             [&](Image& d) { d.BlendAlpha(*src, 4, -1); }},
            {[&](Image& d) { d.BoxBlurBlend(*src, Tables(), radius, 1, 1, 190); },
             [&](Image& d) { d.Blend(*src, 1, 1, 190); }},
        };
        for (auto& p : pairs) {
            auto a = Clone(*base), b = Clone(*base);
            p[0](*a);
            p[1](*b);
            EXPECT_EQ(Diff(*a, *b), "") << radius;
        }
    }
}

TEST(ImageBlur, NothingWithoutTablesOrPixelsAndErrorTextEmptied)
{
    DivisionTables none;
    std::mt19937 rng(3);
    auto src = Random(8, 8, rng);
    Image broken(2, 2);
    ASSERT_EQ(broken.Resize(-5, 2), 0);
    for (Kind kind : {Kind::Vertical, Kind::Copy, Kind::Blend}) {
        auto dst = Random(8, 8, rng);
        auto before = Clone(*dst);
        dst->SetError("earlier");
        if (kind == Kind::Vertical)
            dst->BoxBlur(*src, none, 10, 0, 0);
        else if (kind == Kind::Copy)
            dst->BoxBlurCopy(*src, none, 10, 0, 0);
        else
            dst->BoxBlurBlend(*src, none, 10, 0, 0, 100);
        EXPECT_STREQ(dst->errorText, "") << Name(kind);
        FastBlur(kind, *dst, broken, 10, 0, 0, 100);
        FastBlur(kind, broken, *dst, 10, 0, 0, 100);
        EXPECT_EQ(Diff(*dst, *before), "") << Name(kind);
    }
}

TEST(ImageBlur, FarPositionsAndOwnSource)
{
    std::mt19937 rng(4);
    auto src = Random(16, 9, rng);
    const int32_t positions[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, 0},
                                    {0, INT_MIN},       {-16, 0},           {17, 0}};
    for (Kind kind : {Kind::Vertical, Kind::Copy, Kind::Blend})
        for (const auto& p : positions) {
            auto a = Random(16, 9, rng);
            auto b = Clone(*a);
            FastBlur(kind, *a, *src, 255, p[0], p[1], 200);
            PlainBlur(kind, *b, *src, 255, p[0], p[1], 200);
            EXPECT_EQ(Diff(*a, *b), "") << Name(kind) << " at " << p[0] << "," << p[1];
        }
    // Blurring an image into itself reads what it has just written: sums may leave the tables and clamp.
    for (Kind kind : {Kind::Vertical, Kind::Copy, Kind::Blend})
        for (int32_t radius : {5, 127, 255})
            for (const auto& p : {std::array<int32_t, 2>{3, -2}, {0, 0}, {-7, 5}}) {
                auto img = Random(40, 30, rng);
                img->hasAlpha = radius == 127;
                auto expected = Clone(*img);
                FastBlur(kind, *img, *img, radius, p[0], p[1], 200);
                RunningBlurInPlace(kind, *expected, radius, p[0], p[1], 200);
                EXPECT_EQ(Diff(*img, *expected), "") << Name(kind) << " r " << radius << " at " << p[0] << "," << p[1];
            }
}

}  // namespace
