// Frames per second of the 2D effect parts: one 320x200 frame at a few local times each.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "effects/BloodyMaryPart.h"
#include "effects/CreditsPart.h"
#include "effects/GreetzPart.h"
#include "effects/TitlePart.h"
#include "effects/TuttiPart.h"
#include "effects/WarsPart.h"
#include "imaging/DivisionTables.h"
#include "imaging/Image.h"

namespace {

// A picture with smooth gradients and a little noise, so that no colour key or range test is trivial.
void Paint(Image& img, int32_t w, int32_t h, uint32_t seed, bool withAlpha = false)
{
    img.Resize(w, h);
    // The multiplier is odd, so different seeds start different noise sequences, and one seed
    // paints the same picture in every run. The generator relies on unsigned arithmetic wrapping
    // modulo 2^32.
    uint32_t r = seed * 2654435761u + 1;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            r = r * 1664525u + 1013904223u;
            const uint32_t noise = (r >> 24) & 0x1F;
            // The ramp goes from 0 at the left edge to 255 at the right; a width of 1 divides by 1
            // instead of 0. Noise adds up to 31 and the mask wraps the sum: 255 + 31 = 286 becomes
            // 30.
            const uint32_t red = (x * 255 / (w > 1 ? w - 1 : 1) + noise) & 0xFF;
            const uint32_t green = (y * 255 / (h > 1 ? h - 1 : 1) + noise) & 0xFF;
            // The low bit is forced on, so no pixel is ever 0x000000, the colour handed to
            // BuildAlpha below.
            const uint32_t blue = ((x + y) & 0xFF) | 1;
            img.pixels[img.rowOffsets[y] + x] = (red << 16) | (green << 8) | blue;
        }
    }
    if (withAlpha) {
        img.BuildAlpha(0x000000);
        img.hasAlpha = 1;
    }
}

struct Scene {
    Scene()
    {
        tables.Build([](int) { return true; });
        scratch.Resize(320, 200);
        frame.Resize(320, 200);
        Paint(titleBackdrop, 320, 200, 1);
        Paint(titleName, 320, 200, 2, true);
        for (int i = 0; i < TitlePart::kTextCount; ++i) Paint(titleTexts[i], 120, 40, 10 + i, true);
        Paint(mask, 320, 200, 3);
        Paint(code, 320, 200, 4);
        Paint(gfx, 320, 200, 5);
        Paint(music, 320, 200, 6);
        Paint(fontSheet, 512, 512, 7, true);
        Paint(greetzBackdrop, 320, 200, 8);
        Paint(tall, 320, 600, 9);
        for (int i = 0; i < TuttiPart::kTextCount; ++i) Paint(tuttiTexts[i], 160, 60, 30 + i, true);
        Paint(bloody, 320, 420, 40);
        Paint(text6, 320, 200, 41, true);
        for (int i = 0; i < 4; ++i) Paint(wars[i], 320, 200, 50 + i);
        // The parts are made last, when the pictures they are given have their size and pixels and
        // the tables are built.
        title = std::make_unique<TitlePart>(titleBackdrop, titleName, titleTexts, mask, scratch, tables);
        credits = std::make_unique<CreditsPart>(1000, 8000, code, gfx, music);
        greetz = std::make_unique<GreetzPart>(fontSheet, greetzBackdrop);
        tutti = std::make_unique<TuttiPart>(tall, tuttiTexts);
        bloodyMary = std::make_unique<BloodyMaryPart>(bloody, text6);
        warsPart = std::make_unique<WarsPart>(wars[0], wars[1], wars[2], wars[3]);
    }

    // Members are destroyed in reverse order, so the parts go before the tables and images that
    // were passed to their constructors.
    DivisionTables tables;
    Image scratch, frame;
    Image titleBackdrop, titleName, mask, code, gfx, music, fontSheet, greetzBackdrop, tall, bloody, text6;
    Image titleTexts[TitlePart::kTextCount];
    Image tuttiTexts[TuttiPart::kTextCount];
    Image wars[4];
    std::unique_ptr<TitlePart> title;
    std::unique_ptr<CreditsPart> credits;
    std::unique_ptr<GreetzPart> greetz;
    std::unique_ptr<TuttiPart> tutti;
    std::unique_ptr<BloodyMaryPart> bloodyMary;
    std::unique_ptr<WarsPart> warsPart;
};

Scene& Shared()
{
    // Built on the first call and shared by the benchmarks here, so the frame and the parts carry
    // their state from one benchmark into the next.
    static Scene scene;
    return scene;
}

// Draws one frame per iteration at the local time given as the benchmark's argument.
template <typename Draw>
void Frames(benchmark::State& state, Draw draw)
{
    // Fetched before the loop, so painting the pictures and building the tables stay out of the
    // measured time.
    Scene& s = Shared();
    const auto t = static_cast<uint32_t>(state.range(0));
    // The time t is the same for all iterations: the loop measures one moment of a part again and
    // again, not an advancing animation.
    for (auto _ : state) {
        draw(s, t);
        // Makes the compiler treat the frame's pixels as read, so the drawing cannot be dropped as
        // unused work.
        benchmark::ClobberMemory();
    }
    // A rate counter is divided by the measured seconds: 6000 iterations in 2 seconds give 3000.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Title(benchmark::State& state)
{
    Frames(state, [](Scene& s, uint32_t t) { s.title->Draw(s.frame, t); });
}
BENCHMARK(BM_Title)->Arg(500)->Arg(2000)->Arg(19999)->Arg(24000);

void BM_Credits(benchmark::State& state)
{
    Frames(state, [](Scene& s, uint32_t t) { s.credits->DrawFirst(s.frame, t); });
}
BENCHMARK(BM_Credits)->Arg(500)->Arg(4000);

void BM_Greetz(benchmark::State& state)
{
    // The clear is inside the timed body, so its cost counts in this figure.
    Frames(state, [](Scene& s, uint32_t t) {
        s.frame.Clear(0);  // as the schedule does before this part
        s.greetz->Draw(s.frame, t);
    });
}
BENCHMARK(BM_Greetz)->Arg(2200)->Arg(10000)->Arg(23000);

void BM_Tutti(benchmark::State& state)
{
    Frames(state, [](Scene& s, uint32_t t) { s.tutti->Draw(s.frame, t); });
}
BENCHMARK(BM_Tutti)->Arg(1000)->Arg(3216)->Arg(19600);

void BM_BloodyMary(benchmark::State& state)
{
    Frames(state, [](Scene& s, uint32_t t) { s.bloodyMary->Draw(s.frame, t); });
}
BENCHMARK(BM_BloodyMary)->Arg(0)->Arg(7000)->Arg(14700)->Arg(17500);

void BM_Wars(benchmark::State& state)
{
    Frames(state, [](Scene& s, uint32_t t) { s.warsPart->Draw(s.frame, t); });
}
BENCHMARK(BM_Wars)->Arg(3000)->Arg(9000)->Arg(39000);

}  // namespace

// The program's entry point, unless another benchmark file of the program brings its own.
__attribute__((weak)) int main(int argc, char** argv)
{
    // Initialize takes the flags it knows out of argv; what is left over is reported next and ends
    // the program with 1 before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
