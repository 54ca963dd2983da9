// Copies and blends: the placement and source-rectangle clipping, every formula at its edges, the
// mask transitions (including masks of the wrong size), and the fast row loops against plain loops.
#include "ImageTestUtil.h"
#include "imaging/PixelKernels.h"

#include <climits>
#include <functional>
#include <random>
#include <vector>

using namespace testimg;

namespace {

// ---- Plain forms: one pixel at a time, the clipping written out step by step.

using PixelFn = std::function<void(uint32_t& d, uint32_t s, int64_t dx, int64_t dy)>;

// Reference for the clipping: puts the w x h block at (sx1, sy1) of the source at (x, y) of the
// destination and calls f for each pixel that lands inside. It works in 64 bits so that x + w
// cannot overflow for positions near INT_MAX. f also receives the destination position, which the
// mask forms need.
void PlainPlaced(Image& dst, const Image& src, int64_t x, int64_t y, int64_t sx1, int64_t sy1, int64_t w, int64_t h,
                 const PixelFn& f)
{
    const int64_t W = dst.width, H = dst.height;
    // Rows need no such test: with y beyond either edge, rows comes out as 0 or less and the loop
    // does not run. The same happens to run when x equals W.
    if (x + w < 0 || x > W) return;
    // A negative x cuts columns off the left of the source. For x = -2, w = 3 and W = 4, dx0 is 0,
    // sx0 is 2 and run is 1, so just the third source column is drawn, at column 0.
    const int64_t dx0 = std::max<int64_t>(x, 0), sx0 = std::max<int64_t>(-x, 0);
    const int64_t run = std::min<int64_t>(x + w, W) - dx0;
    const int64_t dy0 = std::max<int64_t>(y, 0), sy0 = std::max<int64_t>(-y, 0);
    const int64_t rows = std::min<int64_t>(y + h, H) - dy0;
    for (int64_t j = 0; j < rows; ++j)
        for (int64_t i = 0; i < run; ++i)
            f(At(dst, dx0 + i, dy0 + j), At(src, sx1 + sx0 + i, sy1 + sy0 + j), dx0 + i, dy0 + j);
}

void PlainWhole(Image& dst, const Image& src, int32_t x, int32_t y, const PixelFn& f)
{
    PlainPlaced(dst, src, x, y, 0, 0, src.width, src.height, f);
}

// Reference for the source-rectangle calls: trims the rectangle to the source, then places what
// remains. sx2 and sy2 are exclusive.
void PlainRect(Image& dst, const Image& src, int32_t x, int32_t y, int64_t sx1, int64_t sy1, int64_t sx2, int64_t sy2,
               const PixelFn& f)
{
    // The near corner is raised to 0 and the far one lowered to the source size: columns -5 to
    // 1000 of a 4-wide source become 0 to 4. A near corner beyond the source is left there, so 10
    // to 20 gives w = 4 - 10 = -6 and nothing is drawn.
    if (sx1 < 0) sx1 = 0;
    if (sy1 < 0) sy1 = 0;
    if (sx2 >= src.width) sx2 = src.width;
    if (sy2 >= src.height) sy2 = src.height;
    const int64_t w = sx2 - sx1, h = sy2 - sy1;
    if (x + w < 0 || x > dst.width || y > dst.height || y + h < 0) return;
    PlainPlaced(dst, src, x, y, sx1, sy1, w, h, f);
}

// Weighted mix with w out of 256, rounded down, keeping the destination's top byte. w must not
// exceed 256, or the unsigned 256 - w wraps. With d = 0, s = 255 and w = 254 a channel becomes
// 64770 >> 8 = 253.
uint32_t Mix(uint32_t d, uint32_t s, uint32_t w)
{
    return PerChannel(d >> 24, [&](int c) { return (Ch(s, c) * w + Ch(d, c) * (256 - w)) >> 8; });
}

// One equal channel is enough to match, not the whole colour: 0x00FF0000 matches a black key
// through its zero green and blue. The top byte takes no part.
bool Matches(uint32_t p, uint32_t key)
{
    return Ch(p, 0) == Ch(key, 0) || Ch(p, 1) == Ch(key, 1) || Ch(p, 2) == Ch(key, 2);
}

PixelFn PlainCopy()
{
    return [](uint32_t& d, uint32_t s, int64_t, int64_t) { d = s; };
}
PixelFn PlainKeyed(uint32_t key)
{
    return [key](uint32_t& d, uint32_t s, int64_t, int64_t) {
        if (!Matches(s, key)) d = s;
    };
}
// Picks the formula when it is built, from src.hasAlpha, so the flag has to be set on the source
// before this call.
PixelFn PlainBlend(const Image& src, int32_t level)
{
    // Only the low byte of the level counts: 256 acts as 0 and 300 as 44.
    const uint32_t L = level & 0xFF;
    if (!src.hasAlpha)
        return [L](uint32_t& d, uint32_t s, int64_t, int64_t) {
            d = PerChannel(d >> 24, [&](int c) { return (Ch(d, c) * (256 - L) + Ch(s, c) * L) >> 8; });
        };
    return [L](uint32_t& d, uint32_t s, int64_t, int64_t) {
        const uint32_t a = s >> 24;
        if (a == 0) return;
        // The level lowers the alpha instead of scaling it: alpha 200 at level 128 weighs 200 -
        // 128 = 72. Alpha 100 would go below zero, which wraps in unsigned arithmetic, hence the
        // test and the 0.
        const uint32_t w = a > 256 - L ? a - (256 - L) : 0;
        d = Mix(d, s, w);
    };
}
// Uses the source alpha as the weight out of 256, whatever hasAlpha says. Alpha 255 therefore
// leaves 1/256 of the destination: 255 over 0 gives 254.
PixelFn PlainBlendAlpha()
{
    return [](uint32_t& d, uint32_t s, int64_t, int64_t) {
        const uint32_t a = s >> 24;
        d = PerChannel(d >> 24, [&](int c) { return (Ch(d, c) * (256 - a) + Ch(s, c) * a) >> 8; });
    };
}
// The half is rounded down, so 255 and 0 give 127.
PixelFn PlainHalf()
{
    return [](uint32_t& d, uint32_t s, int64_t, int64_t) {
        d = PerChannel(d >> 24, [&](int c) { return (Ch(d, c) + Ch(s, c)) >> 1; });
    };
}
// Reads the mask at the destination position, with the destination width W as the row length, so
// the mask must be W wide and at least as tall as the destination. It is captured by reference and
// has to outlive the returned function.
PixelFn PlainFadeByMask(const Image& mask, int32_t W, int32_t level)
{
    const uint32_t L = level & 0xFF;
    return [&mask, W, L](uint32_t& d, uint32_t s, int64_t dx, int64_t dy) {
        const uint32_t m = Ch(mask.pixels[dy * W + dx], 2);
        // Dark mask pixels fade in sooner. At level 84, red 0 gives 390 * 84 * 2 >> 8 = 255, while
        // red 255 gives 135 * 84 * 2 >> 8 = 88. Red is at most 255, so 390 - m stays positive.
        uint32_t w = ((390 - m) * L * 2) >> 8;
        // Red 0 at level 255 would weigh 776; without the cap, Mix would wrap on 256 - w.
        if (w > 255) w = 255;
        d = Mix(d, s, w);
    };
}
// Switches whole pixels instead of mixing them, top byte included. The comparison is strict, so
// level 0 lets nothing through, and red 255 stays closed even at the highest level, 255.
PixelFn PlainWipe(const Image& mask, int32_t W, int32_t level)
{
    const uint32_t L = level & 0xFF;
    return [&mask, W, L](uint32_t& d, uint32_t s, int64_t dx, int64_t dy) {
        if (Ch(mask.pixels[dy * W + dx], 2) < L) d = s;
    };
}

// ---- Hand-checked cases.

TEST(ImageBlend, FormulaEdges)
{
    struct Case {
        const char* name;
        uint32_t dst, src;
        int32_t hasAlpha;
        std::function<void(Image& d, const Image& s)> op;
        uint32_t expected;
    };
    // The expected words follow from rounding down with weights out of 256. Level 300 acts as 44,
    // and 255 * 44 >> 8 = 43 = 0x2B; weight 72 gives 255 * 72 >> 8 = 71 = 0x47. The destinations
    // carry odd top bytes to show which operations keep them and which copy the source's.
    const Case cases[] = {
        {"blend level 0", 0x11223344, 0x00FFFFFF, 0, [](Image& d, const Image& s) { d.Blend(s, 0, 0, 0); }, 0x11223344},
        {"blend level 256 acts as 0", 0x11223344, 0x00FFFFFF, 0,
         [](Image& d, const Image& s) { d.Blend(s, 0, 0, 256); }, 0x11223344},
        {"blend level 255 keeps 1/256", 0x7F000000, 0x00FFFFFF, 0,
         [](Image& d, const Image& s) { d.Blend(s, 0, 0, 255); }, 0x7FFEFEFE},
        {"blend level 300 acts as 44", 0x00000000, 0x00FFFFFF, 0,
         [](Image& d, const Image& s) { d.Blend(s, 0, 0, 300); }, 0x002B2B2B},
        {"alpha 255 level 255 weighs 254", 0x00000000, 0xFFFFFFFF, 1,
         [](Image& d, const Image& s) { d.Blend(s, 0, 0, 255); }, 0x00FDFDFD},
        {"alpha 100 level 128 weighs 0", 0x00102030, 0x64FFFFFF, 1,
         [](Image& d, const Image& s) { d.Blend(s, 0, 0, 128); }, 0x00102030},
        {"alpha 200 level 128 weighs 72", 0x00000000, 0xC8FFFFFF, 1,
         [](Image& d, const Image& s) { d.Blend(s, 0, 0, 128); }, 0x00474747},
        {"alpha 0 is skipped", 0x12345678, 0x00FFFFFF, 1, [](Image& d, const Image& s) { d.Blend(s, 0, 0, 255); },
         0x12345678},
        {"blend alpha 0", 0x12345678, 0x00FFFFFF, 0, [](Image& d, const Image& s) { d.BlendAlpha(s, 0, 0); },
         0x12345678},
        {"blend alpha 255", 0x33000000, 0xFFFFFFFF, 0, [](Image& d, const Image& s) { d.BlendAlpha(s, 0, 0); },
         0x33FEFEFE},
        {"half of 255 and 0", 0x44000000, 0x99FFFFFF, 0, [](Image& d, const Image& s) { d.BlendHalf(s, 0, 0); },
         0x447F7F7F},
        {"keyed skips a channel at 0", 0x01020304, 0x00FF0000, 0,
         [](Image& d, const Image& s) { d.BlitKeyed(s, 0, 0, 0); }, 0x01020304},
        {"keyed copies with alpha", 0x01020304, 0x7F010101, 0,
         [](Image& d, const Image& s) { d.BlitKeyed(s, 0, 0, 0); }, 0x7F010101},
        {"keyed test ignores alpha", 0x01020304, 0x05FFFFFF, 0,
         [](Image& d, const Image& s) { d.BlitKeyed(s, 0, 0, 0x05000000); }, 0x05FFFFFF},
        {"copy takes the whole word", 0x01020304, 0xABCDEF01, 0, [](Image& d, const Image& s) { d.Copy(s, 0, 0); },
         0xABCDEF01},
    };
    for (const Case& c : cases) {
        // 13 pixels so that the eight- and four-pixel loops and the single-pixel tail all see the case.
        auto dst = Filled(13, 1, c.dst);
        auto src = Filled(13, 1, c.src);
        // Blend chooses its formula by this flag on the source, not by the top bytes themselves,
        // so the same source word can give two results.
        src->hasAlpha = c.hasAlpha;
        c.op(*dst, *src);
        for (int x = 0; x < 13; ++x) EXPECT_EQ(At(*dst, x, 0), c.expected) << c.name << " at " << x;
    }
}

// The key mode and key colour are read from the destination. With mode 1 and a black key,
// 0x00FF0000 is left out because its green and blue equal the key, while 0x00010101 shares no
// channel with it and is copied.
TEST(ImageBlend, BlitFollowsKeyMode)
{
    auto src = Make(2, 1, {0x00FF0000, 0x00010101});
    auto dst = Filled(2, 1, 0x00777777);
    dst->Blit(*src, 0, 0);  // key mode off: a plain copy
    EXPECT_EQ(Words(*dst), (std::vector<uint32_t>{0x00FF0000, 0x00010101}));
    dst->Clear(0x00777777);
    dst->keyMode = 1;
    dst->keyColour = 0x00000000;
    dst->Blit(*src, 0, 0);
    EXPECT_EQ(Words(*dst), (std::vector<uint32_t>{0x00777777, 0x00010101}));
    dst->Clear(0x00777777);
    // The rectangle spans the whole source, so this has to match the keyed Blit above.
    dst->BlitRect(*src, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(Words(*dst), (std::vector<uint32_t>{0x00777777, 0x00010101}));
}

TEST(ImageBlend, PlacementEdges)
{
    // 3 x 2 source of distinct words into a 4 x 3 destination of zeros; '.' untouched.
    struct Case {
        int32_t x, y;
        const char* map;
    };
    // The far positions near INT_MAX and INT_MIN would overflow a 32-bit x + w or -x; they must
    // draw nothing, like the positions exactly one size off the edge.
    const Case cases[] = {
        {0, 0, "abc.\ndef.\n....\n"},
        {2, 1, "....\n..ab\n..de\n"},
        {-1, -1, "ef..\n....\n....\n"},
        {4, 0, "....\n....\n....\n"},   // x = W: zero columns
        {-3, 0, "....\n....\n....\n"},  // x = -w
        {-2, 0, "c...\nf...\n....\n"},
        {0, 3, "....\n....\n....\n"},  // y = H
        {0, -2, "....\n....\n....\n"},
        {5, 0, "....\n....\n....\n"},
        {INT_MAX, INT_MAX, "....\n....\n....\n"},
        {INT_MIN, INT_MIN, "....\n....\n....\n"},
        {INT_MAX, 0, "....\n....\n....\n"},
        {0, INT_MIN, "....\n....\n....\n"},
    };
    // Each word is a character code, so the result can be printed as a map and compared as text.
    auto src = Make(3, 2, {'a', 'b', 'c', 'd', 'e', 'f'});
    for (const Case& c : cases) {
        auto dst = Filled(4, 3, '.');
        dst->Copy(*src, c.x, c.y);
        std::string map;
        for (int y = 0; y < 3; ++y, map += '\n')
            for (int x = 0; x < 4; ++x) map += static_cast<char>(At(*dst, x, y));
        EXPECT_EQ(map, c.map) << c.x << "," << c.y;
    }
}

// Moving the source by -10, -10 cuts ten rows and ten columns from its top left and leaves the
// last ten rows and columns of the destination at 0.
TEST(ImageBlend, CopyOfScreenSizedSourceShifted)
{
    std::mt19937 rng(7);
    auto src = Random(320, 200, rng);
    auto dst = Filled(320, 200, 0);
    dst->Copy(*src, -10, -10);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint32_t expected = (x < 310 && y < 190) ? At(*src, x + 10, y + 10) : 0u;
            ASSERT_EQ(At(*dst, x, y), expected) << x << "," << y;
        }
}

TEST(ImageBlend, CopyOfWholeRows)
{
    // Sources as wide as the destination at x = 0 move as one block of rows.
    std::mt19937 rng(9);
    auto src = Random(6, 4, rng);
    // Covers a block clipped at the top, one that fits, one clipped at the bottom and one wholly
    // outside. At -3 just source row 3 remains, on row 0; at 2, source rows 0 to 2 fill rows 2 to
    // 4; at 5, the destination's height, nothing is copied.
    for (int32_t y : {-3, -1, 0, 2, 5}) {
        auto dst = Filled(6, 5, 1);
        dst->Copy(*src, 0, y);
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t x = 0; x < 6; ++x) {
                const int32_t sy = row - y;
                const uint32_t expected = sy >= 0 && sy < 4 ? At(*src, x, sy) : 1u;
                ASSERT_EQ(At(*dst, x, row), expected) << "y " << y << " at " << x << "," << row;
            }
    }
}

TEST(ImageBlend, SourceRectangleEdges)
{
    // 4 x 2 source 'a'..'h' into a 4 x 2 destination of '.'.
    struct Case {
        int32_t x, y, sx1, sy1, sx2, sy2;
        const char* map;
    };
    // Trimming the source comes before placing it. In the case at x = -1 with columns 1 to 4, one
    // more column falls off the left edge, so c and d land at columns 0 and 1.
    const Case cases[] = {
        {0, 0, -5, 0, 1000, 1, "abcd\n....\n"},  // clamped to the full width
        {0, 0, 1, 0, 1, 2, "....\n....\n"},      // sx2 = sx1: empty
        {0, 0, 3, 0, 1, 2, "....\n....\n"},      // sx2 < sx1: empty
        {1, 1, 1, 0, 3, 2, "....\n.bc.\n"},
        {-1, 0, 1, 0, 4, 1, "cd..\n....\n"},  // x < 0 moves sx1 on
        {0, -1, 0, 0, 2, 2, "ef..\n....\n"},
        {3, 0, 0, 0, 4, 2, "...a\n...e\n"},
        {0, 0, 10, 0, 20, 2, "....\n....\n"},  // starts beyond the source
        {0, 0, INT_MIN, INT_MIN, INT_MAX, INT_MAX, "abcd\nefgh\n"},
        {INT_MIN, 0, 0, 0, 4, 2, "....\n....\n"},
        {0, 0, 0, 0, INT_MIN, 2, "....\n....\n"},
    };
    auto src = Make(4, 2, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
    for (const Case& c : cases) {
        // Both rectangle calls must clip alike. The letters have no channel at 0xFF, so with the
        // white key the keyed call leaves nothing out and the same map holds.
        for (int keyed = 0; keyed < 2; ++keyed) {
            auto dst = Filled(4, 2, '.');
            if (keyed)
                dst->BlitKeyedRect(*src, c.x, c.y, c.sx1, c.sy1, c.sx2, c.sy2, 0x00FFFFFF);
            else
                dst->CopyRect(*src, c.x, c.y, c.sx1, c.sy1, c.sx2, c.sy2);
            std::string map;
            for (int y = 0; y < 2; ++y, map += '\n')
                for (int x = 0; x < 4; ++x) map += static_cast<char>(At(*dst, x, y));
            EXPECT_EQ(map, c.map) << c.x << "," << c.y << " " << c.sx1 << "," << c.sy1 << "," << c.sx2 << "," << c.sy2
                                  << (keyed ? " keyed" : "");
        }
    }
}

TEST(ImageBlend, FadeByMaskWeights)
{
    // Mask red 255: level 241 weighs 254, level 242 weighs 255. Mask red 0 reaches 255 at level 84.
    struct Case {
        uint32_t maskRed;
        int32_t level;
        uint32_t weight;
    };
    // Red 255 at level 241 gives 135 * 482 >> 8 = 254, and at 242 it gives 135 * 484 >> 8 = 255.
    // Red 0 steps from 252 to 255 between levels 83 and 84. Level 300 acts as 44: red 128 weighs
    // 262 * 88 >> 8 = 90.
    const Case cases[] = {{255, 241, 254}, {255, 242, 255}, {255, 1, 1}, {0, 84, 255}, {0, 83, 252}, {128, 300, 90}};
    for (const Case& c : cases) {
        auto dst = Filled(5, 1, 0x5A000000);
        auto src = Filled(5, 1, 0x00FFFFFF);
        auto mask = Filled(5, 1, c.maskRed << 16);
        dst->FadeByMask(*src, *mask, 0, 0, c.level);
        // With a source of 255 over 0, each channel is just the scaled weight, so the result shows
        // the weight directly. The 0x5A in the top byte has to survive.
        const uint32_t v = (255 * c.weight) >> 8;
        EXPECT_EQ(At(*dst, 4, 0), 0x5A000000u | v * 0x010101u) << c.maskRed << " level " << c.level;
    }
}

TEST(ImageBlend, WipeByMaskThreshold)
{
    auto mask = Make(4, 1, {0x00000000, 0x00FE0000, 0x00FF0000, 0x00800000});
    auto src = Filled(4, 1, 0x7F111111);
    struct Case {
        int32_t level;
        std::vector<uint32_t> result;
    };
    // The mask reds are 0, 254, 255 and 128. Level 129 passes 0 and 128; level 255 passes 254 as
    // well; level 256 acts as 0 and passes nothing.
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {256, {0, 0, 0, 0}},
        {1, {0x7F111111, 0, 0, 0}},
        {255, {0x7F111111, 0x7F111111, 0, 0x7F111111}},  // red 255 never lets the source through
        {129, {0x7F111111, 0, 0, 0x7F111111}},
    };
    for (const Case& c : cases) {
        auto dst = Filled(4, 1, 0);
        dst->WipeByMask(*src, *mask, 0, 0, c.level);
        EXPECT_EQ(Words(*dst), c.result) << c.level;
    }
}

// The two transitions fall back differently when the sizes do not fit: the fade becomes a Blend at
// the same level, and the wipe becomes a Copy that ignores the level. Each fallback is compared
// with the direct call on a clone of the same destination.
TEST(ImageBlend, MaskTransitionsFallBackOnSizes)
{
    std::mt19937 rng(11);
    auto dst = Random(6, 5, rng);
    auto bigSrc = Random(7, 5, rng);
    auto sameSrc = Random(6, 5, rng);
    auto mask = Random(6, 5, rng);
    // Masks the fade cannot read at every destination position (a taller mask it can: see below).
    const struct {
        const char* name;
        int32_t mw, mh;
        // True where the mask has the destination's width and enough rows, so that the fade still
        // uses it instead of falling back.
        bool fadeReadsMask;
    } masks[] = {{"narrower", 5, 5, false},
                 {"wider", 7, 5, false},
                 {"shorter", 6, 4, false},
                 {"1 x 1", 1, 1, false},
                 {"taller", 6, 9, true}};

    // A source of another size: the mask is ignored and the call is a blend.
    auto a = Clone(*dst), b = Clone(*dst);
    // The mask here has the right size, so the source's extra column alone causes the fallback.
    // The offset checks that the position is passed on to the blend.
    a->FadeByMask(*bigSrc, *mask, -1, 1, 99);
    b->Blend(*bigSrc, -1, 1, 99);
    EXPECT_EQ(Diff(*a, *b), "");

    for (const auto& m : masks) {
        auto odd = Random(m.mw, m.mh, rng);
        if (!m.fadeReadsMask) {
            auto f1 = Clone(*dst), f2 = Clone(*dst);
            f1->FadeByMask(*sameSrc, *odd, 0, 0, 140);
            f2->Blend(*sameSrc, 0, 0, 140);
            EXPECT_EQ(Diff(*f1, *f2), "") << "fade, mask " << m.name;
        }
        // A mask of another size makes the wipe a plain copy.
        auto w1 = Clone(*dst), w2 = Clone(*dst);
        // The taller mask is included here: the wipe takes a mask of exactly the destination's
        // size, while the fade accepts extra rows.
        w1->WipeByMask(*sameSrc, *odd, 1, -1, 200);
        w2->Copy(*sameSrc, 1, -1);
        EXPECT_EQ(Diff(*w1, *w2), "") << "wipe, mask " << m.name;
    }
}

// Extra rows do not disturb the fade, since an equal width keeps each mask row at the same offset.
// The result must equal a fade through a mask made of the top three rows alone.
TEST(ImageBlend, FadeByMaskTallerMaskReadsTopRows)
{
    std::mt19937 rng(3);
    auto dst = Random(5, 3, rng);
    auto src = Random(5, 3, rng);
    auto tall = Random(5, 8, rng);
    auto top = Make(5, 3, {});
    // 15 is 5 x 3: the first fifteen words are the three top rows.
    for (int i = 0; i < 15; ++i) top->pixels[i] = tall->pixels[i];
    auto a = Clone(*dst), b = Clone(*dst);
    a->FadeByMask(*src, *tall, 1, 0, 170);
    b->FadeByMask(*src, *top, 1, 0, 170);
    EXPECT_EQ(Diff(*a, *b), "");
}

TEST(ImageBlend, FadeToColorLevels)
{
    std::mt19937 rng(5);
    auto img = Random(7, 3, rng);
    auto before = Clone(*img);
    // Level 0 and level 256, which acts as 0, must leave each pixel as it was, because p * 256 >>
    // 8 gives p back.
    img->FadeToColor(0x00FF8040, 0);
    img->FadeToColor(0x00FF8040, 256);
    EXPECT_EQ(Diff(*img, *before), "");
    // Four equal pixels and a fifth that differs, so a loop taking four at a time and the
    // remainder after it are both seen. For the white pixel, green is (255 * 128 + 128 * 128) >> 8
    // = 191 = 0xBF.
    auto one = Make(5, 1, {0xAB000000, 0xAB000000, 0xAB000000, 0xAB000000, 0x00FFFFFF});
    one->FadeToColor(0x00FF8000, 128);
    EXPECT_EQ(At(*one, 0, 0), 0xAB7F4000u);  // alpha kept; 255 * 128 >> 8 = 127
    EXPECT_EQ(At(*one, 4, 0), 0x00FFBF7Fu);
}

// ---- Fast loops against the plain forms, on random images, positions and levels.

class RandomPlacements : public ::testing::Test {
protected:
    // The fixed seed makes each run draw the same cases. An added or removed Pick changes the
    // cases after it.
    std::mt19937 rng{1234};
    int32_t Pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    // Runs the operation on one clone and the plain form on another, many times.
    void Compare(
        const char* name, bool sameSizeSource,
        const std::function<void(Image& d, const Image& s, const Image& m, int32_t x, int32_t y, int32_t l)>& fast,
        const std::function<void(Image& d, const Image& s, const Image& m, int32_t x, int32_t y, int32_t l)>& plain)
    {
        for (int iter = 0; iter < 400; ++iter) {
            const int32_t W = Pick(1, 23), H = Pick(1, 9);
            // Unless the caller demands equal sizes, about one round in four has a source of the
            // destination's size, and the others draw a size of their own.
            const bool same = sameSizeSource || Pick(0, 3) == 0;
            auto dst = Random(W, H, rng);
            auto src = same ? Random(W, H, rng) : Random(Pick(1, 23), Pick(1, 9), rng);
            // The mask has the destination's size in each round, which keeps the mask index in the
            // plain forms within range. Masks of other sizes have their own tests.
            auto mask = Random(W, H, rng);
            src->hasAlpha = Pick(0, 1);
            if (Pick(0, 2) == 0)  // transparent and opaque runs as well as random alpha
                for (int32_t i = 0; i < src->width * src->height; ++i)
                    src->pixels[i] = (src->pixels[i] & 0x00FFFFFF) | (Pick(0, 1) ? 0xFF000000u : 0u);
            // The positions go beyond the largest sizes drawn, 23 x 9, so some rounds miss the
            // destination entirely. Levels up to 600 pass 256 twice, which exercises the cut to
            // the low byte.
            const int32_t x = Pick(-25, 25), y = Pick(-10, 10), level = Pick(0, 600);
            auto a = Clone(*dst), b = Clone(*dst);
            fast(*a, *src, *mask, x, y, level);
            plain(*b, *src, *mask, x, y, level);
            // A failed ASSERT returns from Compare alone; the calls that follow in the test still
            // run, so one broken operation does not hide the others.
            ASSERT_EQ(Diff(*a, *b), "") << name << " W " << W << " H " << H << " src " << src->width << "x"
                                        << src->height << " at " << x << "," << y << " level " << level << " alpha "
                                        << src->hasAlpha;
        }
    }
};

TEST_F(RandomPlacements, FastLoopsMatchPlainForms)
{
    Compare(
        "Copy", false, [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t) { d.Copy(s, x, y); },
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t) {
            PlainWhole(d, s, x, y, PlainCopy());
        });
    Compare(
        "BlitKeyed", false,
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t l) {
            // The level doubles as the key: up to 255 it gives a key with three equal channels,
            // and larger values carry into the neighbouring channels. Both sides build the key in
            // the same way.
            d.BlitKeyed(s, x, y, l * 0x10101u);
        },
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t l) {
            PlainWhole(d, s, x, y, PlainKeyed(l * 0x10101u));
        });
    Compare(
        "Blend", false,
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t l) { d.Blend(s, x, y, l); },
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t l) {
            PlainWhole(d, s, x, y, PlainBlend(s, l));
        });
    Compare(
        "BlendAlpha", false,
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t) { d.BlendAlpha(s, x, y); },
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t) {
            PlainWhole(d, s, x, y, PlainBlendAlpha());
        });
    Compare(
        "BlendHalf", false,
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t) { d.BlendHalf(s, x, y); },
        [](Image& d, const Image& s, const Image&, int32_t x, int32_t y, int32_t) {
            PlainWhole(d, s, x, y, PlainHalf());
        });
    // Asks for equal sizes, because a source of another size turns the fade into a Blend, which
    // the plain form here does not model.
    Compare(
        "FadeByMask", true,
        [](Image& d, const Image& s, const Image& m, int32_t x, int32_t y, int32_t l) { d.FadeByMask(s, m, x, y, l); },
        [](Image& d, const Image& s, const Image& m, int32_t x, int32_t y, int32_t l) {
            if (s.width == d.width && s.height == d.height) PlainWhole(d, s, x, y, PlainFadeByMask(m, d.width, l));
        });
    // The wipe takes sources of any size, as long as the mask fits the destination.
    Compare(
        "WipeByMask", false,
        [](Image& d, const Image& s, const Image& m, int32_t x, int32_t y, int32_t l) { d.WipeByMask(s, m, x, y, l); },
        [](Image& d, const Image& s, const Image& m, int32_t x, int32_t y, int32_t l) {
            PlainWhole(d, s, x, y, PlainWipe(m, d.width, l));
        });
    // The colour is the source's first pixel, random top byte included; that byte must have no
    // effect, since the destination keeps its own.
    Compare(
        "FadeToColor", false,
        [](Image& d, const Image& s, const Image&, int32_t, int32_t, int32_t l) { d.FadeToColor(s.pixels[0], l); },
        [](Image& d, const Image& s, const Image&, int32_t, int32_t, int32_t l) {
            const uint32_t L = l & 0xFF, k = s.pixels[0];
            for (int32_t i = 0; i < d.width * d.height; ++i) {
                const uint32_t p = d.pixels[i];
                d.pixels[i] = PerChannel(p >> 24, [&](int c) { return (Ch(p, c) * (256 - L) + Ch(k, c) * L) >> 8; });
            }
        });
}

// At level 128 the weighted mix (s * 128 + d * 128) >> 8 equals (s + d) >> 1, so an average that
// rounds down must agree with Mix exactly, and one that rounds up would fail. Level 384 keeps 128
// as its low byte.
TEST(ImageBlend, ConstantLevelRowsAroundTheEvenMix)
{
    // Level 128 takes the averaging path; its neighbours and 384 (taken as 128) the weighted one.
    // Every alpha byte, extreme channels and row lengths reaching each loop's tail; the blend that
    // writes back over its source leaves both rows equal to the blend.
    std::mt19937 rng(77);
    for (const int32_t level : {127, 128, 129, 384}) {
        for (int32_t n = 1; n <= 11; ++n) {
            std::vector<uint32_t> d(n), s(n);
            for (int32_t i = 0; i < n; ++i) {
                // White and zero words at different spacings meet each other at some positions,
                // mixed with random words, which brings the channel extremes into short rows too.
                d[i] = i % 3 == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(rng());
                s[i] = i % 4 == 1 ? 0x00000000u : static_cast<uint32_t>(rng());
            }
            const uint32_t L = static_cast<uint32_t>(level) & 0xFF;
            auto blended = Filled(n, 1, 0), source = Filled(n, 1, 0);
            for (int32_t i = 0; i < n; ++i) {
                At(*blended, i, 0) = d[i];
                At(*source, i, 0) = s[i];
            }
            blended->Blend(*source, 0, 0, level);
            // BlendConstBackRow writes the blend to both of its rows, so it works on copies; d and
            // s have to stay intact for the expected values.
            std::vector<uint32_t> back = d, backSource = s;
            // The row function gets the level already cut to its low byte, while Blend above
            // received the full level.
            imaging::BlendConstBackRow(back.data(), backSource.data(), n, L);
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t expected = Mix(d[i], s[i], L);
                ASSERT_EQ(At(*blended, i, 0), expected) << "level " << level << " n " << n << " at " << i;
                ASSERT_EQ(back[i], expected) << "back, level " << level << " n " << n << " at " << i;
                ASSERT_EQ(backSource[i], expected) << "back source, level " << level << " n " << n << " at " << i;
            }
        }
    }
}

TEST(ImageBlend, BlendOverBlackMatchesClearThenBlend)
{
    // The one-pass form (a source of the image's size at 0, 0 without alpha) at every kind of
    // level, odd widths for the tails; and the cases left to Clear and Blend: another place,
    // another size, a source with alpha.
    struct Case {
        int32_t w, h, sw, sh, x, y, level;
        bool alpha;
    };
    // Levels 256 and 256 + 77 check the cut to the low byte: the first has to leave plain black.
    // The last three entries differ from the first by position, by source size and by alpha.
    const Case cases[] = {
        {13, 3, 13, 3, 0, 0, 96, false},  {13, 3, 13, 3, 0, 0, 255, false}, {7, 2, 7, 2, 0, 0, 1, false},
        {7, 2, 7, 2, 0, 0, 128, false},   {7, 2, 7, 2, 0, 0, 256, false},   {7, 2, 7, 2, 0, 0, 256 + 77, false},
        {13, 3, 13, 3, 2, -1, 96, false}, {13, 3, 9, 5, 0, 0, 96, false},   {13, 3, 13, 3, 0, 0, 96, true},
    };
    std::mt19937 rng(31);
    for (const Case& c : cases) {
        auto src = Random(c.sw, c.sh, rng);
        src->hasAlpha = c.alpha;
        // Starts from random content, so any destination pixel that is neither cleared nor covered
        // shows up as a difference.
        auto fast = Random(c.w, c.h, rng);
        auto plain = Clone(*fast);
        // An old error text is set first because BlendOverBlack has to empty it, and the check
        // after the comparison would otherwise prove nothing.
        fast->SetError("old");
        fast->BlendOverBlack(*src, c.x, c.y, c.level);
        plain->Clear(0x000000);
        plain->Blend(*src, c.x, c.y, c.level);
        EXPECT_EQ(Diff(*fast, *plain), "") << c.w << "x" << c.h << " level " << c.level << " at " << c.x << "," << c.y;
        EXPECT_STREQ(fast->errorText, "");
    }
}

TEST_F(RandomPlacements, SourceRectanglesMatchPlainForm)
{
    for (int iter = 0; iter < 600; ++iter) {
        auto dst = Random(Pick(1, 20), Pick(1, 8), rng);
        auto src = Random(Pick(1, 20), Pick(1, 8), rng);
        const int32_t x = Pick(-22, 22), y = Pick(-9, 9);
        // The corners are drawn independently, so rectangles that are reversed, empty or partly or
        // wholly outside the source occur as well.
        const int32_t sx1 = Pick(-5, 22), sy1 = Pick(-3, 9), sx2 = Pick(-5, 25), sy2 = Pick(-3, 10);
        const uint32_t key = static_cast<uint32_t>(Pick(0, 255)) * 0x010101u;
        auto a = Clone(*dst), b = Clone(*dst);
        a->CopyRect(*src, x, y, sx1, sy1, sx2, sy2);
        PlainRect(*b, *src, x, y, sx1, sy1, sx2, sy2, PlainCopy());
        ASSERT_EQ(Diff(*a, *b), "") << "copy " << x << "," << y << " " << sx1 << "," << sy1 << "," << sx2 << "," << sy2;
        // Runs on what the copy left in both images, which the check above has shown to be equal.
        // Swapping the horizontal and vertical arguments gives the keyed call other positions and
        // rectangles without new draws.
        a->BlitKeyedRect(*src, y, x, sy1, sx1, sy2, sx2, key);
        PlainRect(*b, *src, y, x, sy1, sx1, sy2, sx2, PlainKeyed(key));
        ASSERT_EQ(Diff(*a, *b), "") << "keyed";
    }
}

TEST(ImageBlend, ErrorTextConvention)
{
    struct Case {
        const char* name;
        // Whether the call empties the error text left by an earlier one. The plain copies and
        // blends do; the mask transitions and FadeToColor leave it as it is.
        bool empties;
        std::function<void(Image& d, const Image& s)> op;
    };
    // Two entries draw nothing: BlendAlpha is placed at x = 99, beyond the three columns, and
    // CopyRect has an empty rectangle. They must still empty the text, so that has to happen
    // before any early return for clipping.
    const Case cases[] = {
        {"Copy", true, [](Image& d, const Image& s) { d.Copy(s, 0, 0); }},
        {"Blit", true, [](Image& d, const Image& s) { d.Blit(s, 0, 0); }},
        {"BlitKeyed", true, [](Image& d, const Image& s) { d.BlitKeyed(s, 0, 0, 0); }},
        {"Blend", true, [](Image& d, const Image& s) { d.Blend(s, 0, 0, 0); }},
        {"BlendAlpha", true, [](Image& d, const Image& s) { d.BlendAlpha(s, 99, 0); }},
        {"BlendHalf", true, [](Image& d, const Image& s) { d.BlendHalf(s, 0, 0); }},
        {"CopyRect", true, [](Image& d, const Image& s) { d.CopyRect(s, 0, 0, 0, 0, 0, 0); }},
        {"BlitKeyedRect", true, [](Image& d, const Image& s) { d.BlitKeyedRect(s, 0, 0, 0, 0, 1, 1, 0); }},
        {"BlitRect", true, [](Image& d, const Image& s) { d.BlitRect(s, 0, 0, 0, 0, 1, 1); }},
        {"FadeByMask", false, [](Image& d, const Image& s) { d.FadeByMask(s, d, 0, 0, 10); }},
        {"WipeByMask", false, [](Image& d, const Image& s) { d.WipeByMask(s, d, 0, 0, 10); }},
        {"FadeToColor", false, [](Image& d, const Image&) { d.FadeToColor(0, 10); }},
    };
    for (const Case& c : cases) {
        auto dst = Filled(3, 3, 0);
        auto src = Filled(3, 3, 1);
        dst->SetError("earlier");
        c.op(*dst, *src);
        // Compares two truth values, so an entry fails both when a text that should go is kept and
        // when one that should stay is emptied.
        EXPECT_EQ(dst->errorText[0] == '\0', c.empties) << c.name;
    }
}

TEST(ImageBlend, UnusableImagesAreLeftAlone)
{
    Image broken(4, 4);
    // A refused Resize is what makes the image unusable here, although it was built as a valid 4 x
    // 4.
    ASSERT_EQ(broken.Resize(-1, 5), 0);
    auto good = Filled(4, 4, 0x00ABCDEF);
    auto before = Clone(*good);
    // First the unusable image is the source, and for the transitions the mask as well; the good
    // destination must not change by a single pixel.
    good->Copy(broken, 0, 0);
    good->Blend(broken, 0, 0, 128);
    good->BlendHalf(broken, 0, 0);
    good->CopyRect(broken, 0, 0, 0, 0, 4, 4);
    good->FadeByMask(broken, broken, 0, 0, 100);
    good->WipeByMask(broken, broken, 0, 0, 100);
    EXPECT_EQ(Diff(*good, *before), "");
    // Now it is the destination. The calls have to return without touching pixels, and none of
    // them may make the image usable again.
    broken.Copy(*good, 0, 0);
    broken.Blend(*good, 0, 0, 100);
    broken.FadeByMask(*good, *good, 0, 0, 100);
    broken.WipeByMask(*good, *good, 0, 0, 100);
    broken.FadeToColor(0, 100);
    EXPECT_FALSE(broken.IsUsable());
}

}  // namespace

#if VELUM_SSE2
// The page's form of the 16-bit mix (two low multiplies) gives the high multiply's lanes for every pair of
// channel values and every weight its callers pass.
TEST(PixelKernels, MixByLowMultipliesEqualsTheHighMultiply)
{
    // 256 is included, as the weight that takes the source alone.
    for (int32_t w = 0; w <= 256; ++w) {
        // Both functions take the weight doubled; the largest value, 512, fits a signed 16-bit
        // lane.
        const __m128i w2 = _mm_set1_epi16(static_cast<int16_t>(2 * w));
        for (int32_t d = 0; d < 256; ++d)
            for (int32_t s = 0; s < 256; s += 8) {
                const __m128i dv = _mm_set1_epi16(static_cast<int16_t>(d));
                const __m128i sv = _mm_setr_epi16(s, s + 1, s + 2, s + 3, s + 4, s + 5, s + 6, s + 7);
                const __m128i high = imaging::sse::Lerp16(dv, sv, w2);  // the high multiply
                const __m128i low = imaging::sse::Lerp16ByLowMultiplies(dv, sv, w2);
                // The comparison sets equal lanes to all ones, and the mask takes one bit from
                // each of the 16 bytes; 0xFFFF therefore means that the eight lanes agree.
                ASSERT_EQ(_mm_movemask_epi8(_mm_cmpeq_epi16(high, low)), 0xFFFF)
                    << "d " << d << " s " << s << " w " << w;
            }
    }
}
#endif
