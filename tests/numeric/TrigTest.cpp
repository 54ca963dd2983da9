// Trig: correctly rounded sine and cosine, checked against values worked out to thousands of bits.
#include "numeric/Trig.h"
#include "numeric/Bits.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

using numeric::BitsOf;

// Exact results rounded to nearest, for arguments small and large: near pi/4 where the evaluation
// switches, near multiples of pi/2 where the reduction cancels most bits, beyond 2^20 where the
// reduction goes through the integers, and up to the largest double.
TEST(Trig, DoubleResultsAreCorrectlyRounded)
{
    const struct {
        double x, sine, cosine;
    } cases[] = {
        {0x1p-1074, 0x0.0000000000001p-1022, 1.0},
        {0x1p-30, 0x1p-30, 1.0},
        {0x1p-1, 0x1.eaee8744b05f0p-2, 0x1.c1528065b7d50p-1},
        {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},  // the double nearest pi/4
        {0x1.921fb54442d19p-1, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bccp-1},
        {0x1p+0, 0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
        {-0x1p+0, -0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
        {0x1.921fb54442d18p+0, 1.0, 0x1.1a62633145c07p-54},   // pi/2
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -1.0},  // pi
        {0x1.2d97c7f3321d2p+1, 0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bccp-1},
        {0x1.f4p+9, 0x1.a75cc150a206bp-1, 0x1.1ff026793f1bbp-1},
        {-0x1.8aa4d0fc8p-3, -0x1.8834bd3537bf7p-3, 0x1.f686065bdfb83p-1},     // the C library's sin is 1 ulp off
        {0x1.78551270c991cp+9, -0x1.efad5f21b5a9dp-1, 0x1.0080095f295f1p-2},  // and its cos here
        {0x1.fffffp+19, -0x1.4cb305757fa66p-3, 0x1.f932ec65b1d71p-1},
        {0x1p+20, 0x1.526ccb2fc8656p-2, 0x1.e33ada92fe2aep-1},
        {0x1.e8480p+19, -0x1.6664b2568d867p-2, 0x1.df9df9906d32cp-1},
        {0x1.0f0cf064dd592p+73, -0x1.b453ab76bf397p-1, 0x1.0be2cef01c8f4p-1},
        {0x1.6ac5b262ca1ffp+849, 1.0, -0x1.14ae72e6ba22fp-61},  // within 2^-61 of a multiple of pi/2
        {0x1.7f6a32e74f2ccp+996, -0x1.ff06f4f5d38fbp-5, -0x1.ff00b92aec886p-1},
        {0x1.fffffffffffffp+1023, 0x1.452fc98b34e97p-8, -0x1.fffe62ecfab75p-1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BitsOf(numeric::Sin(c.x)), BitsOf(c.sine)) << std::hexfloat << c.x;
        EXPECT_EQ(BitsOf(numeric::Cos(c.x)), BitsOf(c.cosine)) << std::hexfloat << c.x;
        EXPECT_EQ(BitsOf(numeric::Sin(-c.x)), BitsOf(-c.sine)) << std::hexfloat << c.x;   // odd
        EXPECT_EQ(BitsOf(numeric::Cos(-c.x)), BitsOf(c.cosine)) << std::hexfloat << c.x;  // even
    }
}

TEST(Trig, FloatResultsAreRoundedOnceFromTheExactValue)
{
    const struct {
        float x, sine, cosine;
    } cases[] = {
        {0x1p-1f, 0x1.eaee88p-2f, 0x1.c15280p-1f},
        {0x1.921fb6p+0f, 1.0f, -0x1.777a5cp-25f},  // the float nearest pi/2
        {0x1.921fb6p+1f, -0x1.777a5cp-24f, -1.0f},
        {0x1.9p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},
        {0x1.2a05f2p+33f, -0x1.f334c8p-2f, 0x1.bf098ap-1f},
        {-0x1.4p+1f, -0x1.326af0p-1f, -0x1.9a2f7ep-1f},
        {0x1.a6a078p+1f, -0x1.46a582p-3f, -0x1.f9721ap-1f},  // the C library's sinf is 1 ulp off
        {-0x1.351ddp+3f, 0x1.dd1582p-3f, -0x1.f1ea00p-1f},
        {-0x1.2709aep+2f, 0x1.fd5118p-1f, -0x1.a2cacep-4f},  // and its cosf here
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BitsOf(numeric::Sin(c.x)), BitsOf(c.sine)) << std::hexfloat << c.x;
        EXPECT_EQ(BitsOf(numeric::Cos(c.x)), BitsOf(c.cosine)) << std::hexfloat << c.x;
    }
}

TEST(Trig, ZerosAndNonFiniteArguments)
{
    EXPECT_EQ(BitsOf(numeric::Sin(-0.0)), BitsOf(-0.0));
    EXPECT_EQ(BitsOf(numeric::Sin(0.0)), BitsOf(0.0));
    EXPECT_EQ(numeric::Cos(-0.0), 1.0);
    EXPECT_EQ(BitsOf(numeric::Sin(-0.0f)), BitsOf(-0.0f));
    EXPECT_EQ(numeric::Cos(0.0f), 1.0f);
    for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(numeric::Sin(x)));
        EXPECT_TRUE(std::isnan(numeric::Cos(x)));
        EXPECT_TRUE(std::isnan(numeric::Sin(static_cast<float>(x))));
        EXPECT_TRUE(std::isnan(numeric::Cos(static_cast<float>(x))));
    }
}

// Within one ulp of the C library's results (themselves within one ulp) for arguments of every size:
// catches a wrong quadrant, sign or reduction anywhere.
TEST(Trig, WithinOneUlpOfTheCLibraryEverywhere)
{
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> significand(1.0, 2.0);
    const auto nearby = [](auto a, auto b) { return a == b || std::nextafter(a, b) == b; };
    for (int i = 0; i < 100000; ++i) {
        const double x = std::ldexp(significand(random), static_cast<int>(random() % 1090) - 70) * (i % 2 ? -1 : 1);
        ASSERT_TRUE(nearby(numeric::Sin(x), std::sin(x))) << std::hexfloat << x;
        ASSERT_TRUE(nearby(numeric::Cos(x), std::cos(x))) << std::hexfloat << x;
        const auto f = static_cast<float>(std::ldexp(significand(random), static_cast<int>(random() % 40) - 20));
        ASSERT_TRUE(nearby(numeric::Sin(f), std::sin(f))) << std::hexfloat << f;
        ASSERT_TRUE(nearby(numeric::Cos(f), std::cos(f))) << std::hexfloat << f;
    }
}

}  // namespace
