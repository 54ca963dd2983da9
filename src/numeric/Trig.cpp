// Trig: correctly rounded sine and cosine in double-double arithmetic, the same on every IEEE-754 target.
//
// An argument x is reduced to r = x - k pi/2 (|r| <= pi/4 or a hair more) held as a double-double. Then
// sin r or cos r is worked out from a table of sin and cos at multiples of 1/32 and short series for the
// rest, with a bound on its error: when rounding hi + lo with lo moved by that bound either way gives
// the same value, that value is the correctly rounded one. When it does not (about one argument in a
// hundred) the Taylor series of r is summed in double-double to a far smaller bound. Moderate arguments
// are reduced with pi/2 in pieces whose products with k are exact; large ones, and those landing very
// near a multiple of pi/2, take the exact integer reduction.
//
// This file is compiled without contraction of a * b + c into fused multiply-adds (see CMakeLists.txt):
// the error-free products below rely on every operation being rounded on its own.
#include "numeric/Trig.h"

#include <cfloat>
#include <cstdint>

#include "numeric/Bits.h"

// Every operation must round to its own type: no wider intermediates, no reassociation.
static_assert(FLT_EVAL_METHOD == 0, "double-double arithmetic needs double operations rounded as double");
#ifdef __FAST_MATH__
#error "Trig.cpp relies on IEEE-754 arithmetic exactly as written"
#endif

namespace {

using numeric::BitsOf;
using numeric::DoubleOfBits;
using numeric::FloatOfBits;

// ---- Double-double arithmetic: a value hi + lo with |lo| <= half an ulp of hi.

struct Dd {
    double hi;
    double lo;
};

#define TRIG_INLINE [[gnu::always_inline]] inline  // small steps, each worth far less than a call

TRIG_INLINE Dd TwoSum(double a, double b)  // a + b exactly
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

TRIG_INLINE Dd FastTwoSum(double a, double b)  // a + b exactly when |a| >= |b| (or a == 0)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

TRIG_INLINE Dd Split(double a)  // a = hi + lo with at most 26 significant bits each (|a| far below 2^996)
{
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

TRIG_INLINE Dd TwoProduct(double a, double b)  // a * b exactly
{
    const double p = a * b;
    const Dd x = Split(a), y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

TRIG_INLINE Dd Add(Dd a, Dd b)
{
    const Dd s = TwoSum(a.hi, b.hi);
    const Dd t = TwoSum(a.lo, b.lo);
    const Dd u = FastTwoSum(s.hi, s.lo + t.hi);
    return FastTwoSum(u.hi, u.lo + t.lo);
}

TRIG_INLINE Dd Multiply(Dd a, Dd b)
{
    const Dd p = TwoProduct(a.hi, b.hi);
    return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

TRIG_INLINE Dd Negate(Dd a)
{
    return {-a.hi, -a.lo};
}

// ---- Constants.

constexpr Dd kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;  // a hair below pi/4

// pi/2 as a sum of pieces of 33 significant bits (the last one rounded): k times a piece is exact for
// k < 2^20, and the pieces carry pi/2 to about 2^-178.
constexpr double kHalfPiPieces[] = {0x1.921fb544p+0,   0x1.0b4611a6p-34,  0x1.3198a2ep-69,
                                    0x1.b839a252p-104, 0x1.27044534p-142, -0x1.9c5fefa20ace2p-178};
constexpr double kPieceReductionLimit = 0x1p20;  // |x| below this: k < 2^20
constexpr double kNearMultiple = 0x1p-20;        // |r| below this: the reduction lost too many bits

// 2/pi in 32-bit words, most significant first: 1344 bits, enough for every finite double.
constexpr uint32_t kTwoOverPiWords[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A,
    0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484, 0xE99C7026, 0xB45F7E41,
    0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F, 0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF,
    0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08,
    0x56033046, 0xFC7B6BAB, 0xF0CFBC20, 0x9AF4361D, 0xA9E39161, 0x5EE61B08};
constexpr int kTwoOverPiCount = sizeof kTwoOverPiWords / sizeof kTwoOverPiWords[0];

// Taylor coefficients as double-doubles: kSine[n] = (-1)^n / (2n + 1)!, kCosine[n] = (-1)^n / (2n)!.
constexpr int kTerms = 15;  // n = 0 ... 14: the terms left out stay below 2^-107 of the result
constexpr Dd kSine[kTerms] = {{1.0, 0.0},
                              {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
                              {0x1.1111111111111p-7, 0x1.1111111111111p-63},
                              {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
                              {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
                              {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
                              {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
                              {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
                              {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
                              {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
                              {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
                              {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
                              {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
                              {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
                              {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157}};
constexpr Dd kCosine[kTerms] = {{1.0, 0.0},
                                {-0.5, 0.0},
                                {0x1.5555555555555p-5, 0x1.5555555555555p-59},
                                {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
                                {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
                                {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
                                {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
                                {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
                                {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
                                {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
                                {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
                                {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
                                {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
                                {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143},
                                {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153}};

// The accurate evaluation: the terms n = 1 ... exactTerms of the series in double-double, n = exactTerms + 1
// ... terms - 1 in double, and the relative error bound that goes with them.
struct Precision {
    int exactTerms;
    int terms;
    double bound;
};
constexpr Precision kAccurate = {8, kTerms, 0x1p-97};  // measured at most 2^-105

// The fast evaluation: sin and cos at the nearest multiple of 1/32 (double-doubles) turned by the rest.
struct SineCosine {
    Dd sine;
    Dd cosine;
};
constexpr SineCosine kAtSteps[] = {
    {{0x0.0p+0, 0x0.0p+0}, {0x1.0000000000000p+0, 0x0.0p+0}},
    {{0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60}, {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55}},
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},
    {{0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60}, {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55}},
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},
    {{0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57}, {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55}},
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},
    {{0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57}, {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57}},
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},
    {{0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56}, {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55}},
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55}},
    {{0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57}, {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58}},
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},
    {{0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56}, {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55}},
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},
    {{0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57}, {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56}},
    {{0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58}, {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55}},
    {{0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55}, {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58}},
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},
    {{0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56}, {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57}},
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55}, {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},
    {{0x1.386597456282bp-1, -0x1.10fada93b07a8p-56}, {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55}},
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55}},
    {{0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55}, {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57}},
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},
    {{0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55}, {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56}},
    {{0x1.73b7680dea578p-1, -0x1.2248306dc12a2p-56}, {0x1.6018526f563dfp-1, 0x1.46ca5e0e432d0p-55}},
};
constexpr double kStepsPerUnit = 32.0;
constexpr double kFastBound = 0x1p-61;  // measured at most 2^-64.3

// ---- Reduction: x = k pi/2 + r, returned as r and k mod 4.

struct Reduced {
    Dd r;
    unsigned quadrant;
};

double PowerOfTwo(int e)  // 2^e for -1022 <= e <= 1023
{
    return DoubleOfBits(static_cast<uint64_t>(e + 1023) << 52);
}

// 64 bits of a little-endian multiword number, its bits low ... low + 63 (bits below 0 read as 0).
uint64_t Bits64(const uint32_t* words, int count, int low)
{
    uint64_t v = 0;
    for (int b = 63; b >= 0; --b) {
        const int at = low + b;
        const uint64_t bit = (at < 0 || at >= 32 * count) ? 0 : (words[at / 32] >> (at % 32)) & 1u;
        v = (v << 1) | bit;
    }
    return v;
}

// The exact reduction for positive finite x: the bits of x 2/pi around its binary point from an integer
// product of the significand with a window of 2/pi, so nothing is lost however large x is.
Reduced ReduceExactly(double x)
{
    const uint64_t bits = BitsOf(x);
    const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int e = static_cast<int>(bits >> 52) - 1075;  // x = significand 2^e, e >= -53 here
    // Bits of 2/pi worth 2^-32(i0) and more contribute multiples of 4 to x 2/pi: they are left out.
    const int i0 = e >= 2 ? (e - 2) / 32 : 0;
    constexpr int kWindow = 8;
    uint32_t window[kWindow];  // little-endian
    for (int k = 0; k < kWindow; ++k) {
        const int at = i0 + k;
        window[kWindow - 1 - k] = at < kTwoOverPiCount ? kTwoOverPiWords[at] : 0;
    }
    // product = significand * window, x 2/pi = product 2^-point (mod 4).
    constexpr int kProductWords = kWindow + 2;
    uint32_t product[kProductWords] = {};
    const uint32_t m[2] = {static_cast<uint32_t>(significand), static_cast<uint32_t>(significand >> 32)};
    for (int i = 0; i < 2; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < kWindow; ++j) {
            const uint64_t t = uint64_t{m[i]} * window[j] + product[i + j] + carry;
            product[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        product[i + kWindow] = static_cast<uint32_t>(carry);
    }
    const int point = 32 * (i0 + kWindow) - e;  // 223 ... 309
    unsigned quadrant = static_cast<unsigned>(Bits64(product, kProductWords, point) & 3u);
    uint64_t f[3] = {Bits64(product, kProductWords, point - 64), Bits64(product, kProductWords, point - 128),
                     Bits64(product, kProductWords, point - 192)};  // the fraction, 192 bits
    bool negative = false;
    if (f[0] >> 63) {  // fraction >= 1/2: the next multiple is nearer, r = -(1 - fraction)
        ++quadrant;
        negative = true;
        f[0] = ~f[0];
        f[1] = ~f[1];
        f[2] = ~f[2];
        for (int i = 2; i >= 0 && ++f[i] == 0; --i) { }
    }
    // The fraction as a double-double: six 32-bit parts, every one exact, all of one sign.
    Dd fraction = {0.0, 0.0};
    for (int i = 0; i < 6; ++i) {
        const auto part = static_cast<uint32_t>(f[i / 2] >> (i % 2 == 0 ? 32 : 0));
        fraction = Add(fraction, {static_cast<double>(part) * PowerOfTwo(-32 * (i + 1)), 0.0});
    }
    const Dd r = Multiply(fraction, kHalfPi);
    return {negative ? Negate(r) : r, quadrant & 3u};
}

// Positive finite x.
Reduced Reduce(double x)
{
    if (x <= kQuarterPi) return {{x, 0.0}, 0};
    if (x < kPieceReductionLimit) {
        const double k = (x * kTwoOverPi + 0x1.8p52) - 0x1.8p52;  // nearest integer, below 2^20
        // x - k c0 is exact (both lie within a factor of two or the result fits), and so is k times
        // every piece but the last; after the first two steps the running sum is r plus well under 2^-45.
        Dd r = TwoSum(x - k * kHalfPiPieces[0], -k * kHalfPiPieces[1]);
        for (int i = 2; i < 6; ++i) {
            const Dd s = TwoSum(r.hi, -k * kHalfPiPieces[i]);
            r = FastTwoSum(s.hi, s.lo + r.lo);
        }
        if (r.hi >= kNearMultiple || r.hi <= -kNearMultiple)
            return {r, static_cast<unsigned>(static_cast<uint32_t>(k) & 3u)};
    }
    return ReduceExactly(x);
}

// ---- Evaluation on the reduced argument.

enum class Wave { Sine, Cosine };

// sin r = r + r z S(z) and cos r = 1 + z C(z) with z = r^2, where S and C are the series from their second
// term on: the first p.exactTerms of it in double-double, the rest in double. The correction stays below
// a tenth of r for the sine and below a third for the cosine.
Dd Evaluate(Wave wave, Dd r, const Precision& p)
{
    const Dd(&c)[kTerms] = wave == Wave::Sine ? kSine : kCosine;
    const Dd z = Multiply(r, r);
    double tail = 0.0;
    for (int n = p.terms - 1; n > p.exactTerms; --n) tail = c[n].hi + z.hi * tail;
    Dd series = {tail, 0.0};
    for (int n = p.exactTerms; n >= 1; --n) series = Add(c[n], Multiply(z, series));
    if (wave == Wave::Sine) return Add(r, Multiply(Multiply(r, z), series));
    return Add({1.0, 0.0}, Multiply(z, series));
}

// sin r or cos r, |r| at most a hair above pi/4: r = a + d with a a multiple of 1/32 and |d| <= 1/64,
//   sin r = S + C d + (S (cos d - 1) + C (sin d - d)),   cos r = C - S d + (C (cos d - 1) - S (sin d - d)),
// with S = sin a and C = cos a from the table; the terms in brackets stay below 2^-13 of the result and
// are summed in double.
Dd EvaluateFast(Wave wave, Dd r)
{
    const bool negative = r.hi < 0.0;
    if (negative) r = Negate(r);
    const int step = static_cast<int>(r.hi * kStepsPerUnit + 0.5);  // 0 ... 25 (the table goes on to 26)
    const SineCosine& at = kAtSteps[step];
    const Dd d = TwoSum(r.hi - step / kStepsPerUnit, r.lo);  // the difference is exact (Sterbenz)
    const double z = d.hi * d.hi;
    const double cosMinusOne = z * (kCosine[1].hi + z * (kCosine[2].hi + z * (kCosine[3].hi + z * kCosine[4].hi)));
    const double sinMinusD = d.hi * z * (kSine[1].hi + z * (kSine[2].hi + z * kSine[3].hi));
    if (wave == Wave::Sine) {
        const double small = at.sine.hi * cosMinusOne + at.cosine.hi * sinMinusD;
        const Dd v = Add(at.sine, Add(Multiply(at.cosine, d), {small, 0.0}));
        return negative ? Negate(v) : v;
    }
    const double small = at.cosine.hi * cosMinusOne - at.sine.hi * sinMinusD;
    return Add(at.cosine, Add(Negate(Multiply(at.sine, d)), {small, 0.0}));
}

// sin x (or cos x) for positive finite x, as a double-double within kFastBound of it (relatively), or
// within accurate->bound when given.
Dd WaveOf(Wave wave, const Reduced& x, const Precision* accurate)
{
    // cos(r + pi/2) = -sin r and sin(r + pi/2) = cos r: odd quadrants swap the two.
    const bool swap = x.quadrant & 1u;
    const Wave w = swap ? (wave == Wave::Sine ? Wave::Cosine : Wave::Sine) : wave;
    const Dd v = accurate ? Evaluate(w, x.r, *accurate) : EvaluateFast(w, x.r);
    const bool negative =
        wave == Wave::Sine ? x.quadrant >= 2 : (x.quadrant == 1 || x.quadrant == 2);  // sin(r + k pi/2) ...
    return negative ? Negate(v) : v;
}

// ---- Rounding with the error bound.

double RoundToDouble(Dd v)
{
    return v.hi + v.lo;
}

// hi + lo (normalised) rounded once to single precision.
float RoundToFloat(Dd v)
{
    const auto f = static_cast<float>(v.hi);
    const double below = v.hi - static_cast<double>(f);  // exact: hi minus its nearest float
    if (below == 0.0 || v.lo == 0.0 || f == 0.0f) return f;
    // hi can be a tie between two floats, settled to even; lo then says on which side the value lies.
    const uint32_t b = BitsOf(f);
    const bool away = (below > 0.0) == (f > 0.0);  // the other float is farther from zero than f
    const float neighbour = FloatOfBits(away ? b + 1 : b - 1);
    const double half = (static_cast<double>(neighbour) - static_cast<double>(f)) * 0.5;
    if (below != half) return f;
    return ((v.lo > 0.0) == (below > 0.0)) ? neighbour : f;
}

// The value rounds the same with its error bound added on either side: that value, else nothing.
template <typename Real, typename Round>
bool Settled(Dd v, double bound, Round round, Real& out)
{
    const double e = (v.hi < 0.0 ? -v.hi : v.hi) * bound;
    const Real low = round(FastTwoSum(v.hi, v.lo - e));
    const Real high = round(FastTwoSum(v.hi, v.lo + e));
    out = low;
    return low == high;
}

template <typename Real, typename Round>
Real Compute(Wave wave, double x, Round round)
{
    if (!(x - x == 0.0)) return static_cast<Real>(x - x);                  // infinite or NaN: NaN
    if (x == 0.0) return static_cast<Real>(wave == Wave::Sine ? x : 1.0);  // sin -0 = -0
    const bool negative = x < 0.0;
    const Reduced reduced = Reduce(negative ? -x : x);
    Real result;
    if (!Settled(WaveOf(wave, reduced, nullptr), kFastBound, round, result))
        Settled(WaveOf(wave, reduced, &kAccurate), kAccurate.bound, round, result);
    return wave == Wave::Sine && negative ? -result : result;  // sin is odd, cos even
}

}  // namespace

namespace numeric {

double Sin(double x)
{
    return Compute<double>(Wave::Sine, x, RoundToDouble);
}

double Cos(double x)
{
    return Compute<double>(Wave::Cosine, x, RoundToDouble);
}

float Sin(float x)
{
    return Compute<float>(Wave::Sine, static_cast<double>(x), RoundToFloat);
}

float Cos(float x)
{
    return Compute<float>(Wave::Cosine, static_cast<double>(x), RoundToFloat);
}

}  // namespace numeric
