// The positions the show derives from double-precision sines and cosines, at every millisecond of the
// show: the same with these functions as with the C library's, so the frames do not change.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "numeric/Trig.h"

namespace {

struct Waves {
    double (*sine)(double);
    double (*cosine)(double);
};

const Waves kOurs = {numeric::Sin, numeric::Cos};
const Waves kCLibrary = {static_cast<double (*)(double)>(std::sin), static_cast<double (*)(double)>(std::cos)};

constexpr uint32_t kShowEnd = 366500;  // every local time of a part lies in 0 ... the show's end

int32_t Trunc(double v)
{
    return static_cast<int32_t>(v);  // every value here lies well inside the 32-bit range
}

double Single(float f)
{
    return f;
}

// One wave of a part and what the part makes of it at local time t.
struct Use {
    const char* what;
    int32_t (*derive)(const Waves& w, uint32_t t);
};

double TuttiTime(uint32_t t)
{
    return static_cast<double>(static_cast<float>(t));
}

double TuttiSine(const Waves& w, uint32_t t)  // kept in single precision by the part
{
    return static_cast<float>(w.sine(TuttiTime(t) * (1.0f / 226.0f)));
}

double TuttiCosine(const Waves& w, uint32_t t)
{
    return static_cast<float>(w.cosine(TuttiTime(t) * (1.0f / 512.0f)));
}

const Use kUses[] = {
    {"wars tremor", [](const Waves& w, uint32_t t) { return int32_t{w.sine(static_cast<double>(t)) > Single(0.7f)}; }},
    {"credits code x",
     [](const Waves& w, uint32_t t) { return Trunc(160.0 + 80.0 * w.cosine(t * Single(0.0015625f))); }},
    {"credits code y", [](const Waves& w, uint32_t t) { return Trunc(100.0 - 50.0 * w.sine(t * Single(0.0025f))); }},
    {"credits graphics x",
     [](const Waves& w, uint32_t t) { return Trunc(160.0 + 80.0 * w.cosine(t * Single(0.0017271157f))); }},
    {"credits graphics y",
     [](const Waves& w, uint32_t t) { return Trunc(100.0 - 50.0 * w.sine(t * Single(0.0029411765f))); }},
    {"credits music x",
     [](const Waves& w, uint32_t t) { return Trunc(160.0 - 80.0 * w.sine(t * Single(0.001472754f))); }},
    {"credits music y",
     [](const Waves& w, uint32_t t) { return Trunc(100.0 + 50.0 * w.cosine(t * Single(0.0022727272f))); }},
    {"tutti echo 1 x", [](const Waves& w, uint32_t t) { return Trunc(30.0 * TuttiCosine(w, t) + 50.0); }},
    {"tutti echo 1 y", [](const Waves& w, uint32_t t) { return Trunc(30.0 * TuttiSine(w, t) + 40.0); }},
    {"tutti echo 2 x",
     [](const Waves& w, uint32_t t) { return Trunc(50.0 * (w.cosine(TuttiTime(t) * (1.0f / 256.0f)) + 1.0)); }},
    {"tutti echo 2 y",
     [](const Waves& w, uint32_t t) { return Trunc(70.0 * w.sine(TuttiTime(t) * (1.0f / 200.0f)) + 100.0); }},
    {"tutti echo 3 x", [](const Waves& w, uint32_t t) { return Trunc(90.0 * TuttiCosine(w, t) + 50.0); }},
    {"tutti echo 3 y", [](const Waves& w, uint32_t t) { return Trunc(90.0 * TuttiSine(w, t) + 100.0); }},
    {"tutti echo 4 x",
     [](const Waves& w, uint32_t t) { return Trunc(20.0 * w.sine(TuttiTime(t) * (1.0f / 196.0f)) + 50.0); }},
    {"tutti echo 4 y",
     [](const Waves& w, uint32_t t) { return Trunc(40.0 * w.cosine(TuttiTime(t) * (1.0f / 126.0f)) + 100.0); }},
    // The greetings' table windows move with m = (t + 1) / 4.
    {"greetz x0", [](const Waves& w, uint32_t t) { return Trunc(159.0 * w.cosine(((t + 1) >> 2) / 205.0)); }},
    {"greetz y0", [](const Waves& w, uint32_t t) { return Trunc(99.0 * w.sine(((t + 1) >> 2) / 231.0)); }},
    {"greetz x1", [](const Waves& w, uint32_t t) { return Trunc(159.0 * w.sine(((t + 1) >> 2) / 197.0)); }},
    {"greetz y1", [](const Waves& w, uint32_t t) { return Trunc(99.0 * w.cosine(((t + 1) >> 2) / 2240.0)); }},
};

TEST(ShowWaves, EveryMillisecondGivesTheCLibrarysPositions)
{
    for (const Use& use : kUses) {
        uint32_t differences = 0;
        for (uint32_t t = 0; t <= kShowEnd; ++t) {
            const int32_t ours = use.derive(kOurs, t), reference = use.derive(kCLibrary, t);
            if (ours != reference && ++differences <= 3)
                ADD_FAILURE() << use.what << " at t = " << t << ": " << ours << " instead of " << reference;
        }
        EXPECT_EQ(differences, 0u) << use.what;
    }
}

}  // namespace
