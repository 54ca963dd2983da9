// Scaled operations: the 16.16 walk (start fractions, steps), nearest and bilinear sampling, the
// fallbacks at 1:1, clipping of huge and negative footprints, and the fast loops against plain ones.
#include "ImageTestUtil.h"

#include <climits>
#include <functional>

using namespace testimg;

namespace {

// ---- Plain form of the walk: every destination pixel with its source position, from scratch.

struct Sample {
    // u and v are the source column and row; fx and fy weigh the next column and row, gx and gy
    // this one, in 256ths. Each pair adds up to 256 when the low byte of the position is zero,
    // otherwise to 255: fraction 0x8000 gives 128 and 128, 0x7FFF gives 127 and 128.
    uint32_t u, v, fx, gx, fy, gy;
};
using ScaledFn = std::function<void(uint32_t& d, const Image& src, const Sample& s)>;

// Clips the footprint to the destination, turns the part cut off at the left and top into a start
// position in the source, then works out each pixel's position by multiplication and leaves the
// pixel rule to f. Pixels go left to right and top to bottom, which matters when dst and src are
// the same image.
void PlainScaled(Image& dst, const Image& src, int32_t dw, int32_t dh, int32_t x, int32_t y, const ScaledFn& f)
{
    // 64-bit throughout, since x + dw and sw * skipX leave 32 bits for the huge footprints: 5 *
    // 2000000000 is 10^10.
    const int64_t W = dst.width, H = dst.height, sw = src.width, sh = src.height;
    // Zero sizes have to leave before the divisions below. Other empty cases may pass: with x + dw
    // == 0 or a footprint below the image, run or rows comes out at zero or less and the loops do
    // nothing.
    if (dw == 0 || dh == 0 || static_cast<int64_t>(x) + dw < 0 || x > W) return;
    // At most one of the two is above zero: x = -4 starts at destination column 0 with 4 footprint
    // columns skipped, x = 3 starts at column 3 with none skipped.
    const int64_t dx0 = std::max<int64_t>(x, 0), skipX = std::max<int64_t>(-static_cast<int64_t>(x), 0);
    const int64_t dy0 = std::max<int64_t>(y, 0), skipY = std::max<int64_t>(-static_cast<int64_t>(y), 0);
    const int64_t run = std::min<int64_t>(static_cast<int64_t>(x) + dw, W) - dx0;
    const int64_t rows = std::min<int64_t>(static_cast<int64_t>(y) + dh, H) - dy0;
    // 16.16 source distance per destination pixel, rounded down so that the walk falls behind the
    // exact position rather than running past the source. 2 columns over 4 give 32768, half a
    // column; 5 columns over INT_MAX give 0, so the whole run reads one column.
    const uint32_t stepX = static_cast<uint32_t>(sw << 16) / static_cast<uint32_t>(dw);
    const uint32_t stepY = static_cast<uint32_t>(sh << 16) / static_cast<uint32_t>(dh);
    // Whole source column and row under the first visible pixel. They stay apart from the 16.16
    // part, which holds only the fraction and the steps added to it.
    const uint32_t col0 = static_cast<uint32_t>(sw * skipX / dw), row0 = static_cast<uint32_t>(sh * skipY / dh);
    // Scaling by 65535 keeps the start fraction below 65536, so it cannot carry into the next
    // column by itself. 3 columns over 6 with 3 skipped give col0 = 1 and fx0 = 32767.
    const uint32_t fx0 = static_cast<uint32_t>((static_cast<double>(sw * skipX) / dw - col0) * 65535);
    const uint32_t fy0 = static_cast<uint32_t>((static_cast<double>(sh * skipY) / dh - row0) * 65535);
    for (int64_t j = 0; j < rows; ++j)
        for (int64_t i = 0; i < run; ++i) {
            // Multiplying i by the step gives the same 32-bit value as adding the step i times, so
            // a loop that accumulates its position must agree with this exactly.
            const uint32_t X = fx0 + static_cast<uint32_t>(i) * stepX, Y = fy0 + static_cast<uint32_t>(j) * stepY;
            const Sample s{col0 + (X >> 16), row0 + (Y >> 16),           (X >> 8) & 0xFF, (65536 - (X & 0xFFFF)) >> 8,
                           (Y >> 8) & 0xFF,  (65536 - (Y & 0xFFFF)) >> 8};
            f(At(dst, static_cast<int32_t>(dx0 + i), static_cast<int32_t>(dy0 + j)), src, s);
        }
}

uint32_t Nearest(const Image& src, const Sample& s)
{
    return At(src, s.u, s.v);
}

// Weighs the four pixels around the sample. The result has a zero alpha byte, so callers can OR in
// the destination's own alpha.
uint32_t Smooth(const Image& src, const Sample& s)
{
    // In the last column or row the neighbour is the pixel itself, which repeats the edge instead
    // of reading outside the source.
    const uint32_t u1 = std::min<uint32_t>(s.u + 1, src.width - 1), v1 = std::min<uint32_t>(s.v + 1, src.height - 1);
    const uint32_t tl = At(src, s.u, s.v), tr = At(src, u1, s.v), bl = At(src, s.u, v1), br = At(src, u1, v1);
    return PerChannel(0, [&](int c) {
        // The weights add up to at most 65536, so the sum fits 32 bits. They can fall short: with
        // both pairs at 255 the total is 65025, and white comes out as 253.
        return (Ch(tl, c) * s.gy * s.gx + Ch(tr, c) * s.gy * s.fx + Ch(bl, c) * s.fy * s.gx +
                Ch(br, c) * s.fy * s.fx) >>
            16;
    });
}

// Moves d towards s by w 256ths, rounding down and keeping d's alpha. Weight 0 returns d
// unchanged, while 255 stops just short of s: 0 mixed with 255 gives 254.
uint32_t Mix(uint32_t d, uint32_t s, uint32_t w)
{
    return PerChannel(d >> 24, [&](int c) { return (Ch(s, c) * w + Ch(d, c) * (256 - w)) >> 8; });
}

// One equal channel is enough for a match, not all three: against a black key, 0x00400040 matches
// through its green 0.
bool Matches(uint32_t p, uint32_t key)
{
    return Ch(p, 0) == Ch(key, 0) || Ch(p, 1) == Ch(key, 1) || Ch(p, 2) == Ch(key, 2);
}

using Op = std::function<void(Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t arg)>;
using PlainOp = std::function<ScaledFn(const Image& s, int32_t arg)>;

// Pairs an operation with a factory for its per-pixel rule. The factory gets the source and arg up
// front, so a rule can be chosen once by the source's hasAlpha; arg is a key, a level or ignored,
// depending on the entry.
struct Variant {
    const char* name;
    Op fast;
    PlainOp plain;
};

// The order matters: DrawnOntoItselfReadsAsItWrites takes the first four entries by index as the
// nearest-sampling ones. The bilinear entries follow them.
const Variant kVariants[] = {
    {"CopyScaled",
     [](Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t) {
         d.CopyScaled(s, dw, dh, x, y);
     },
     [](const Image&, int32_t) -> ScaledFn {
         return [](uint32_t& d, const Image& s, const Sample& p) { d = Nearest(s, p); };
     }},
    {"BlitKeyedScaled",
     [](Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t a) {
         // Up to 255 this makes a grey key. Larger values carry between the bytes: 300 becomes
         // 0x012D2D2C, whose blue differs from its green and red.
         d.BlitKeyedScaled(s, dw, dh, x, y, a * 0x10101u);
     },
     [](const Image&, int32_t a) -> ScaledFn {
         return [a](uint32_t& d, const Image& s, const Sample& p) {
             // The source word is stored whole, alpha included, unlike in the smooth keyed rule,
             // which keeps the destination's alpha.
             if (!Matches(Nearest(s, p), a * 0x10101u)) d = Nearest(s, p);
         };
     }},
    {"BlendScaled",
     [](Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t a) {
         d.BlendScaled(s, dw, dh, x, y, a);
     },
     [](const Image& src, int32_t a) -> ScaledFn {
         // Only the low byte of the level counts, so 256 acts as 0 and 300 as 44.
         const uint32_t L = a & 0xFF;
         if (!src.hasAlpha) return [L](uint32_t& d, const Image& s, const Sample& p) { d = Mix(d, Nearest(s, p), L); };
         return [L](uint32_t& d, const Image& s, const Sample& p) {
             const uint32_t v = Nearest(s, p), al = v >> 24;
             // The level lowers the pixel's own alpha instead of multiplying it, and the weight
             // stops at zero. With L = 200, alpha 255 gives 255 - 56 = 199, and alpha 50 gives 0,
             // which leaves d as it was.
             if (al != 0) d = Mix(d, v, al > 256 - L ? al - (256 - L) : 0);
         };
     }},
    {"BlendHalfScaled",
     [](Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t) {
         d.BlendHalfScaled(s, dw, dh, x, y);
     },
     [](const Image&, int32_t) -> ScaledFn {
         return [](uint32_t& d, const Image& s, const Sample& p) {
             const uint32_t v = Nearest(s, p);
             d = PerChannel(d >> 24, [&](int c) { return (Ch(d, c) + Ch(v, c)) >> 1; });
         };
     }},
    {"CopyScaledSmooth",
     [](Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t) {
         d.CopyScaledSmooth(s, dw, dh, x, y);
     },
     [](const Image&, int32_t) -> ScaledFn {
         return [](uint32_t& d, const Image& s, const Sample& p) { d = (d & 0xFF000000u) | Smooth(s, p); };
     }},
    {"BlitKeyedScaledSmooth",
     [](Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t a) {
         d.BlitKeyedScaledSmooth(s, dw, dh, x, y, a * 0x10101u);
     },
     [](const Image&, int32_t a) -> ScaledFn {
         return [a](uint32_t& d, const Image& s, const Sample& p) {
             // The key is compared with the unblended pixel at u, v, not with the smoothed colour.
             // A kept sample may therefore still mix in key-coloured neighbours.
             if (!Matches(Nearest(s, p), a * 0x10101u)) d = (d & 0xFF000000u) | Smooth(s, p);
         };
     }},
    {"BlendScaledSmooth",
     [](Image& d, const Image& s, int32_t dw, int32_t dh, int32_t x, int32_t y, int32_t a) {
         d.BlendScaledSmooth(s, dw, dh, x, y, a);
     },
     [](const Image&, int32_t a) -> ScaledFn {
         const uint32_t L = a & 0xFF;
         // The source's hasAlpha plays no part here, in contrast to BlendScaled;
         // FastLoopsMatchPlainWalk sets the flag at random, so both states are compared.
         return [L](uint32_t& d, const Image& s, const Sample& p) { d = Mix(d, Smooth(s, p), L); };
     }},
};

TEST(ImageScaled, FastLoopsMatchPlainWalk)
{
    std::mt19937 rng(99);
    const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (const Variant& v : kVariants)
        for (int iter = 0; iter < 300; ++iter) {
            auto dst = Random(pick(1, 20), pick(1, 12), rng);
            auto src = Random(pick(1, 9), pick(1, 9), rng);
            src->hasAlpha = pick(0, 1);
            // The positions reach beyond the destination on every side, so footprints come out
            // whole, clipped or entirely outside. arg runs past 255 to cover levels and keys wider
            // than a byte.
            const int32_t dw = pick(1, 30), dh = pick(1, 20), x = pick(-35, 22), y = pick(-25, 14), arg = pick(0, 300);
            if (dw == src->width && dh == src->height) continue;  // the 1:1 fallback has its own test
            auto a = Clone(*dst), b = Clone(*dst);
            v.fast(*a, *src, dw, dh, x, y, arg);
            // The plain rule is built from the same src and arg as the fast call, after hasAlpha
            // is set, because the factory reads that flag when it is called.
            PlainScaled(*b, *src, dw, dh, x, y, v.plain(*src, arg));
            ASSERT_EQ(Diff(*a, *b), "") << v.name << " src " << src->width << "x" << src->height << " to " << dw << "x"
                                        << dh << " at " << x << "," << y << " arg " << arg;
        }
}

TEST(ImageScaled, OneToOneCallsTheUnscaledTwin)
{
    std::mt19937 rng(5);
    auto src = Random(6, 4, rng);
    src->hasAlpha = 1;
    const std::function<void(Image&)> twins[][2] = {
        {[&](Image& d) { d.CopyScaled(*src, 6, 4, -2, 1); }, [&](Image& d) { d.Copy(*src, -2, 1); }},
        {[&](Image& d) { d.CopyScaledSmooth(*src, 6, 4, -2, 1); }, [&](Image& d) { d.Copy(*src, -2, 1); }},
        {[&](Image& d) { d.BlitKeyedScaled(*src, 6, 4, 1, 0, 0x404040); },
         [&](Image& d) { d.BlitKeyed(*src, 1, 0, 0x404040); }},
        {[&](Image& d) { d.BlitKeyedScaledSmooth(*src, 6, 4, 1, 0, 0x404040); },
         [&](Image& d) { d.BlitKeyed(*src, 1, 0, 0x404040); }},
        {[&](Image& d) { d.BlendScaled(*src, 6, 4, 0, -1, 200); }, [&](Image& d) { d.Blend(*src, 0, -1, 200); }},
        {[&](Image& d) { d.BlendScaledSmooth(*src, 6, 4, 0, -1, 200); }, [&](Image& d) { d.Blend(*src, 0, -1, 200); }},
        {[&](Image& d) { d.BlendHalfScaled(*src, 6, 4, 3, 3); }, [&](Image& d) { d.BlendHalf(*src, 3, 3); }},
    };
    for (auto& pair : twins) {
        auto dst = Random(7, 5, rng);
        auto a = Clone(*dst), b = Clone(*dst);
        // Only a gets a text. Finding it empty afterwards shows that the call went through the
        // unscaled operation, which equal pixels alone would not prove.
        a->SetError("earlier");
        pair[0](*a);
        pair[1](*b);
        EXPECT_EQ(Diff(*a, *b), "");
        EXPECT_STREQ(a->errorText, "");  // the twin empties it
    }
    // Scaled for real, the operations leave the error text alone.
    auto dst = Random(7, 5, rng);
    // 3 x 3 differs from the 6 x 4 source in both directions, so neither call can take the 1:1
    // path.
    dst->SetError("earlier");
    dst->CopyScaled(*src, 3, 3, 0, 0);
    dst->BlendScaledSmooth(*src, 3, 3, 0, 0, 9);
    EXPECT_STREQ(dst->errorText, "earlier");
}

TEST(ImageScaled, NearestBlocksAndStarts)
{
    auto two = Make(2, 2, {1, 2, 3, 4});
    auto dst = Filled(4, 4, 0);
    // The step is 2 * 65536 / 4 = 32768, so positions 0, 0.5, 1 and 1.5 read columns 0, 0, 1 and
    // 1; the rows go the same way.
    dst->CopyScaled(*two, 4, 4, 0, 0);  // each pixel a 2 x 2 block
    EXPECT_EQ(Words(*dst), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    auto four = Make(4, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    auto small = Filled(2, 2, 0);
    small->CopyScaled(*four, 2, 2, 0, 0);  // columns and rows 0 and 2
    EXPECT_EQ(Words(*small), (std::vector<uint32_t>{1, 3, 9, 11}));

    // Half the footprint cut off: even source width starts on a whole column, odd one half a
    // column short of the exact middle (0.5 * 65535 truncated).
    auto even = Make(4, 1, {1, 2, 3, 4});
    auto row = Filled(4, 1, 0);
    // Four skipped columns start the walk at 4 * 4 / 8 = column 2 with no fraction, and
    // half-column steps then read columns 2, 2, 3 and 3.
    row->CopyScaled(*even, 8, 1, -4, 0);
    EXPECT_EQ(Words(*row), (std::vector<uint32_t>{3, 3, 4, 4}));
    auto odd = Make(3, 1, {1, 2, 3});
    // The next footprint covers only columns 0 to 2. Without the clear, the last pixel would still
    // hold the 4 from the previous draw.
    row->Clear(0);
    // The walk starts in column 1 at fraction 32767 and steps by 32768. The second pixel lands on
    // 65535, still column 1, and the third on 98303, column 2, hence 2, 2, 3.
    row->CopyScaled(*odd, 6, 1, -3, 0);
    EXPECT_EQ(Words(*row), (std::vector<uint32_t>{2, 2, 3, 0}));
}

TEST(ImageScaled, FootprintsThatDrawNothing)
{
    auto src = Make(2, 2, {1, 2, 3, 4});
    struct Case {
        int32_t dw, dh, x, y;
    };
    // Zero sizes, footprints starting past an edge or ending exactly at column 0, negative sizes,
    // and extremes where position plus size does not fit 32 bits.
    const Case cases[] = {
        {0, 5, 0, 0},  {5, 0, 0, 0},  {4, 4, 5, 0},       {4, 4, -4, 0},      {4, 4, 0, 4},
        {-3, 4, 2, 0}, {4, -3, 0, 2}, {INT_MIN, 4, 0, 0}, {4, 4, INT_MIN, 0}, {4, 4, INT_MAX, INT_MAX},
    };
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            auto dst = Filled(4, 4, 0x00ABCDEF);
            v.fast(*dst, *src, c.dw, c.dh, c.x, c.y, 100);
            for (uint32_t w : Words(*dst))
                ASSERT_EQ(w, 0x00ABCDEFu) << v.name << " " << c.dw << "x" << c.dh << " at " << c.x << "," << c.y;
        }
}

TEST(ImageScaled, HugeFootprintsStayInside)
{
    // Footprints far larger than the destination, placed far off: every read stays in the source.
    std::mt19937 rng(8);
    auto src = Random(5, 3, rng);
    struct Case {
        int32_t dw, dh, x, y;
    };
    // The last case comes closest to the source's edge: it starts in column 4 of 5 at fraction
    // 65525, and two steps of 3 reach 65531, still short of the next column at 65536.
    const Case cases[] = {{INT_MAX, INT_MAX, 0, 0},
                          {INT_MAX, INT_MAX, -2000000000, -2000000000},
                          {1000000, 7, -999990, 0},
                          {100000, 100000, -99997, -99998}};
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            auto a = Random(6, 4, rng);
            auto b = Clone(*a);
            v.fast(*a, *src, c.dw, c.dh, c.x, c.y, 180);
            PlainScaled(*b, *src, c.dw, c.dh, c.x, c.y, v.plain(*src, 180));
            EXPECT_EQ(Diff(*a, *b), "") << v.name << " " << c.dw << "x" << c.dh << " at " << c.x << "," << c.y;
        }
}

TEST(ImageScaled, WideFootprintsMatchPlainWalk)
{
    // Destination runs longer than the fast loops' chunks and than the columns they work out ahead,
    // growing and shrinking, clipped at both ends; doubled heights put every other row right on a
    // source row and the rows between halfway.
    std::mt19937 rng(31);
    // width is the destination's and defaults to 640, so only the last case, whose run needs 1400
    // columns, names it.
    struct Case {
        int32_t sw, sh, dw, dh, x, y, width = 640;
    };
    const Case cases[] = {{160, 3, 640, 5, -100, 0}, {37, 2, 700, 3, -13, -1},       {700, 2, 650, 3, 0, 0},
                          {1000, 3, 300, 2, 20, 0},  {2, 2, 1200, 2, -300, 0},       {160, 2, 320, 4, 0, 0},
                          {81, 3, 162, 6, -3, -1},   {300, 2, 1500, 3, -40, 0, 1400}};
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            auto src = Random(c.sw, c.sh, rng);
            auto a = Random(c.width, 4, rng);
            auto b = Clone(*a);
            v.fast(*a, *src, c.dw, c.dh, c.x, c.y, 77);
            PlainScaled(*b, *src, c.dw, c.dh, c.x, c.y, v.plain(*src, 77));
            ASSERT_EQ(Diff(*a, *b), "") << v.name << " " << c.sw << " to " << c.dw;
        }
}

// Each combined call is held against the separate calls it stands for, all starting from copies of
// the same random image. Any old pixel that survives outside the footprint therefore shows up as a
// difference.
TEST(ImageScaled, OverBlackMatchesClearThenTheOperation)
{
    // Footprints inside, across the edges, over the whole image, beside it, one to one and empty;
    // levels 0, 255 and beyond; range tops with an alpha byte. Old content everywhere must go.
    std::mt19937 rng(44);
    struct Case {
        int32_t sw, sh, dw, dh, x, y, level;
    };
    const Case cases[] = {{20, 12, 31, 17, 3, 2, 140}, {20, 12, 45, 30, -6, -4, 255}, {9, 7, 13, 5, 30, 1, 90},
                          {20, 12, 20, 12, 2, 1, 77},  {20, 12, 31, 17, 3, 2, 0},     {20, 12, 31, 17, 3, 2, 256 + 9},
                          {20, 12, 0, 17, 3, 2, 50},   {5, 4, 40, 22, 0, 0, 200},     {33, 21, 7, 3, 12, 9, 31}};
    for (const Case& c : cases)
        for (int iter = 0; iter < 4; ++iter) {
            auto src = Random(c.sw, c.sh, rng);
            if (iter % 2) {  // dark pictures: much of each inside the burnt range
                // Limits each colour channel to 63 and leaves alpha alone. Fully random colours
                // would seldom have all three channels at or below those of top, so the
                // replacement would hardly be exercised.
                for (int32_t i = 0; i < c.sw * c.sh; ++i) src->pixels[i] &= 0xFF3F3F3F;
            }
            const uint32_t top = static_cast<uint32_t>(rng());
            auto a = Random(40, 22, rng), b = Clone(*a), burnt = Clone(*a), plainBurnt = Clone(*a);
            a->BlendScaledSmoothOverBlack(*src, c.dw, c.dh, c.x, c.y, c.level);
            // The reference clears even when the footprint is empty, so the combined call must
            // blacken the whole image in that case too.
            b->Clear(0x000000);
            b->BlendScaledSmooth(*src, c.dw, c.dh, c.x, c.y, c.level);
            ASSERT_EQ(Diff(*a, *b), "") << "over black " << c.dw << "x" << c.dh << " at " << c.x << "," << c.y;
            burnt->CopyScaledSmoothBurnt(*src, c.dw, c.dh, c.x, c.y, top);
            plainBurnt->Clear(0x000000);
            plainBurnt->CopyScaledSmooth(*src, c.dw, c.dh, c.x, c.y);
            // Runs last, on the scaled result: a pixel whose channels are all above 0 and no
            // higher than top's becomes the whole word 0. A pixel with any channel at 0 is outside
            // the range and stays.
            plainBurnt->ReplaceRange(0x000000, top);
            ASSERT_EQ(Diff(*burnt, *plainBurnt), "")
                << "burnt " << c.dw << "x" << c.dh << " at " << c.x << "," << c.y << " top " << top;
        }
}

TEST(ImageScaled, DrawnOntoItselfReadsAsItWrites)
{
    // An image scaled into itself (the greetings' glow) reads each pixel where the walk finds it at
    // that moment: repeated rows are not copied from the row above, and a row that samples itself
    // goes one pixel after the other.
    std::mt19937 rng(12);
    // Indexes into kVariants, so new bilinear entries must not be placed among the first four.
    for (int v = 0; v < 4; ++v)  // the nearest-sampling operations
        for (int iter = 0; iter < 60; ++iter) {
            auto a = Random(40, 30, rng);
            // Set before the clone, because the plain rule for b reads hasAlpha from b itself.
            a->hasAlpha = iter % 2;
            auto b = Clone(*a);
            // The first round is a fixed enlargement by a fifth, centred: 48 x 36 over 40 x 30
            // sticks out by 4 columns and 3 rows on each side. The other rounds vary size and
            // offset.
            const int32_t dw = iter == 0 ? 48 : 40 + static_cast<int32_t>(rng() % 24);
            const int32_t dh = iter == 0 ? 36 : 30 + static_cast<int32_t>(rng() % 20);
            const int32_t x = iter == 0 ? -4 : static_cast<int32_t>(rng() % 9) - 6;
            const int32_t y = iter == 0 ? -3 : static_cast<int32_t>(rng() % 7) - 5;
            const int32_t arg = static_cast<int32_t>(rng() % 256);
            if (dw == 40 && dh == 30) continue;  // 1:1 is the unscaled operation's business
            kVariants[v].fast(*a, *a, dw, dh, x, y, arg);
            // b is both source and destination here as well, so later samples see the pixels
            // already written, in the plain walk's order.
            PlainScaled(*b, *b, dw, dh, x, y, kVariants[v].plain(*b, arg));
            ASSERT_EQ(Diff(*a, *b), "") << kVariants[v].name << " " << dw << "x" << dh << " at " << x << "," << y;
        }
}

TEST(ImageScaled, BilinearEdges)
{
    auto bw = Make(2, 1, {0x11000000, 0x22FFFFFF});
    auto dst = Make(4, 1, {0x01000000, 0x02000000, 0x03000000, 0x04000000});
    // Half-column steps: the second pixel weighs black and white at 128 each and gets 127, or
    // 0x7F. The alphas 1 to 4 are the destination's own; the source's 0x11 and 0x22 are dropped.
    dst->CopyScaledSmooth(*bw, 4, 1, 0, 0);  // the last column repeats white
    EXPECT_EQ(Words(*dst), (std::vector<uint32_t>{0x01000000, 0x027F7F7F, 0x03FFFFFF, 0x04FFFFFF}));

    // Glyph on black: a sample whose top-left pixel is black is left out, bright neighbours or not.
    auto glyph = Make(2, 2, {0x00000000, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF});
    auto out = Filled(3, 3, 0x00123456);
    // The step is 43690, so destination columns and rows 0 and 1 both sample source index 0. All
    // four of those pixels are left out, and only column 2 and row 2 reach the white pixels.
    out->BlitKeyedScaledSmooth(*glyph, 3, 3, 0, 0, 0x00000000);
    EXPECT_EQ(At(*out, 0, 0), 0x00123456u);
    EXPECT_NE(At(*out, 2, 2), 0x00123456u);

    auto before = Clone(*out);
    out->BlendScaledSmooth(*glyph, 3, 3, 0, 0, 0);
    // Level 256 has a zero low byte, so it must change as little as level 0: every pixel keeps its
    // value, since d * 256 >> 8 is d.
    out->BlendScaledSmooth(*glyph, 3, 3, 0, 0, 256);
    EXPECT_EQ(Diff(*out, *before), "");
}

}  // namespace
