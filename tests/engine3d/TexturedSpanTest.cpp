// Textured spans: the depth runs against one addition after the other, and the fast span forms
// against the plain formula on random spans (texels inside and outside the texture, wrapping
// steps, depths that win and lose), pixel for pixel and bit for bit.
#include "engine3d/TexturedSpan.h"
#include "numeric/Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using engine3d::DepthRun;
using engine3d::TexturedSpan;

using numeric::BitsOf;

// Every value a run promises equals the sum built one addition at a time, and the value after the
// run (when the run stops short of the limit) is reached by the next real addition.
void ExpectRunMatchesSums(float w, float dw, int32_t limit)
{
    int32_t step = 0;
    const int32_t run = DepthRun(w, dw, limit, step);
    ASSERT_GE(run, 1);
    ASSERT_LE(run, limit);
    volatile float sum = w;  // one single-precision addition at a time
    for (int32_t k = 0; k < run; ++k) {
        ASSERT_EQ(BitsOf(sum), BitsOf(w) + static_cast<uint32_t>(k) * static_cast<uint32_t>(step))
            << "w " << w << " dw " << dw << " value " << k << " of " << run;
        sum = sum + dw;
    }
}

TEST(DepthRun, FollowsTheAdditionsInsideABinade)
{
    struct Case {
        const char* what;
        float w, dw;
    } cases[] = {
        {"dw zero", 0.25f, 0.0f},
        {"dw negative zero", 0.25f, -0.0f},
        {"whole units up", 0.25f, 3 * std::ldexp(1.0f, -25)},
        {"whole units down", 0.375f, -3 * std::ldexp(1.0f, -25)},
        {"below half a unit up: w stays", 0.3f, std::ldexp(1.0f, -28)},
        {"below half a unit down: w stays", 0.3f, -std::ldexp(1.0f, -28)},
        {"a tie: rounding to even alternates", 0.3f, std::ldexp(1.0f, -26)},
        {"one and a half units", 0.3f, 1.5f * std::ldexp(1.0f, -25)},
        {"up to the next power of two", std::nextafter(0.5f, 0.0f) - 8 * std::ldexp(1.0f, -25), std::ldexp(1.0f, -25)},
        {"down to the power of two", 0.25f + 4 * std::ldexp(1.0f, -25), -std::ldexp(1.0f, -25)},
        {"down onto the power of two, where the sum rounds below it", 0.25f + 4 * std::ldexp(1.0f, -25),
         -1.375f * std::ldexp(1.0f, -25)},
        {"exactly on the power of two, going down", 0.25f, -std::ldexp(1.0f, -30)},
        {"dw as large as w", 0.25f, 0.25f},
        {"dw far larger than w", 1e-6f, 3.0f},
        {"subnormal dw", 0.5f, std::numeric_limits<float>::denorm_min()},
        {"negative w", -0.25f, 1e-9f},
        {"zero w", 0.0f, 1e-9f},
        {"subnormal w", std::numeric_limits<float>::denorm_min(), 1e-45f},
        {"infinite w", INFINITY, 1.0f},
        {"NaN w", NAN, 1.0f},
        {"NaN dw", 0.25f, NAN},
        {"infinite dw", 0.25f, -INFINITY},
        {"largest binade", 3e38f, -1e30f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRunMatchesSums(c.w, c.dw, 300);
    }
}

TEST(DepthRun, FollowsTheAdditionsOnRandomValues)
{
    std::mt19937 random(18);
    std::uniform_real_distribution<float> exponent(-30.0f, 10.0f), ratio(-40.0f, 0.0f), unit(0.0f, 1.0f);
    for (int i = 0; i < 200000; ++i) {
        const float w = std::ldexp(1.0f + unit(random), static_cast<int>(exponent(random)));
        float dw = w * std::exp2(ratio(random)) * (unit(random) < 0.5f ? -1.0f : 1.0f);
        if (i % 7 == 0)  // dw a whole or half number of w's units
            dw = std::ldexp(std::floor(unit(random) * 64) / 2, std::ilogb(w) - 23) * (i % 2 ? -1 : 1);
        ExpectRunMatchesSums(w, dw, 1 + static_cast<int32_t>(unit(random) * 400));
        if (HasFatalFailure()) return;
    }
}

// A random span over a random texture with a random depth row. The row may end right after the
// span's room (a sanitizer build catches any access beyond it) or be followed by pixels that
// nothing may change.
struct SpanCase {
    std::vector<uint32_t> texture, out;
    std::vector<float> depth;
    TexturedSpan span;
    static constexpr int32_t kGuard = 5;
};

SpanCase RandomSpan(std::mt19937& random)
{
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    SpanCase c;
    // 33000 is past what the four-lane index handles: those spans take the one-by-one loops.
    const uint32_t sizes[] = {1, 2, 3, 7, 64, 128, 300, 33000};
    uint32_t tw = sizes[random() % 8], th = sizes[random() % 8];
    if (tw == 33000 && th > 3) th = 3;
    if (th == 33000 && tw > 3) tw = 3;
    c.texture.resize(static_cast<size_t>(tw) * th);
    for (size_t i = 0; i < c.texture.size(); ++i) c.texture[i] = static_cast<uint32_t>(i * 2654435761u);
    const int32_t count = 1 + static_cast<int32_t>(random() % (random() % 4 == 0 ? 200 : 24));
    const int32_t room = count + static_cast<int32_t>(random() % 4);
    c.out.resize(static_cast<size_t>(room + (random() % 2 ? SpanCase::kGuard : 0)));
    c.depth.resize(c.out.size());
    for (uint32_t& o : c.out) o = random();

    TexturedSpan& s = c.span;
    s.count = count;
    s.room = room;
    s.w = 1.0f / (1.0f + unit(random) * 500.0f);
    const float slopes[] = {0.0f, 1e-9f, 1e-7f, 1e-5f, 1e-3f};
    s.dw = slopes[random() % 5] * (unit(random) - 0.5f);
    if (random() % 50 == 0) s.w = NAN;
    // Depths around the span's own values: some win, some lose, some tie.
    for (size_t i = 0; i < c.depth.size(); ++i) {
        const float wi = s.w + s.dw * static_cast<float>(i);
        const uint32_t pick = random() % 4;
        c.depth[i] = pick == 0 ? 0.0f : pick == 1 ? wi : wi * (0.9f + 0.2f * unit(random));
    }
    // Texel positions mostly inside the texture, some reaching past its edges, some anywhere.
    const auto position = [&](uint32_t size) {
        const uint32_t kind = random() % 8;
        if (kind == 0) return static_cast<uint32_t>(any(random));
        const float texels = (unit(random) * 1.4f - 0.2f) * static_cast<float>(size);
        return static_cast<uint32_t>(static_cast<int64_t>(texels * 65536.0f));  // wraps past 2^31
    };
    const auto step = [&]() {
        const uint32_t kind = random() % 8;
        if (kind == 0) return static_cast<uint32_t>(any(random));
        return static_cast<uint32_t>(static_cast<int32_t>((unit(random) - 0.5f) * 4.0f * 65536.0f));
    };
    s.u = position(tw);
    s.v = position(th);
    s.du = step();
    s.dv = step();
    s.texWidth = tw;
    s.texHeight = th;
    return c;
}

void ExpectSameAsPlain(void (*draw)(const TexturedSpan&), const char* name)
{
    std::mt19937 random(6);
    int crossings = 0;  // long spans whose depth leaves its binade
    for (int i = 0; i < 30000; ++i) {
        SpanCase a = RandomSpan(random);
        SpanCase b = a;
        a.span.out = a.out.data();
        a.span.depth = a.depth.data();
        a.span.texels = a.texture.data();
        b.span.out = b.out.data();
        b.span.depth = b.depth.data();
        b.span.texels = b.texture.data();
        int32_t step;
        crossings += DepthRun(a.span.w, a.span.dw, a.span.count, step) < a.span.count && a.span.count > 16;
        engine3d::DrawSpanPlain(a.span);
        draw(b.span);
        ASSERT_EQ(a.out, b.out) << name << ", span " << i;
        ASSERT_EQ(0, std::memcmp(a.depth.data(), b.depth.data(), a.depth.size() * sizeof(float)))
            << name << ", span " << i;
    }
    EXPECT_GT(crossings, 500) << "long spans whose depth crosses a binade";
}

TEST(DrawSpan, ScalarFormDrawsThePlainPixels)
{
    ExpectSameAsPlain(engine3d::DrawSpanScalar, "scalar");
}

#if VELUM_SPAN_SSE2
TEST(DrawSpan, SseFormDrawsThePlainPixels)
{
    ExpectSameAsPlain(engine3d::DrawSpanSse, "SSE2");
}
#endif

TEST(DrawSpan, ClampsTexelsAndSkipsRowsAtOrAboveTheTop)
{
    // 4 x 2 texture; U from -1.5 texels in steps of 1.5, V from 0 (not drawn) into row 1 and past it.
    const uint32_t texture[8] = {10, 11, 12, 13, 20, 21, 22, 23};
    uint32_t out[6] = {0, 0, 0, 0, 0, 0};
    float depth[6] = {0, 0, 0, 0, 0, 0};
    TexturedSpan s = {out, depth, 6, 6, 1.0f, 0.0f, static_cast<uint32_t>(-98304), 98304, 0, 65536, texture, 4, 2};
    engine3d::DrawSpan(s);
    // V = 0 draws nothing; V 1, 2, 3, 4, 5 read rows 1 and the clamped last row 1; U -0 ... 6 clamped.
    const uint32_t expected[6] = {0, 20, 21, 23, 23, 23};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(depth[0], 0.0f);
    EXPECT_EQ(depth[5], 1.0f);
}

}  // namespace
