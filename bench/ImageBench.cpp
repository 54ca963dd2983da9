// Image operations on 320 x 200 frames, each beside the closest pixman operation on the same pixels.
#include "imaging/DivisionTables.h"
#include "imaging/Image.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kW = 320;
constexpr int kH = 200;
// In bytes, as pixman_image_create_bits wants it; pixman_fill counts its stride in 32-bit words
// and is given kW instead.
constexpr int kStride = kW * 4;

// The images every benchmark works on, and pixman views of the same pixel blocks.
struct Frames {
    // The pixman views below point straight into these pixel blocks, so the images must not be
    // resized or given new blocks once the constructor has run.
    Image dst{kW, kH}, src{kW, kH}, alphaSrc{kW, kH}, mask{kW, kH}, half{kW / 2, kH / 2};
    std::vector<uint8_t> maskA8 = std::vector<uint8_t>(kW * kH);
    DivisionTables tables;
    pixman_image_t* pDst = nullptr;
    pixman_image_t* pSrc = nullptr;       // x8r8g8b8: opaque
    pixman_image_t* pAlphaSrc = nullptr;  // a8r8g8b8
    pixman_image_t* pMaskA8 = nullptr;    // the mask's red channel as a8
    pixman_image_t* pHalf = nullptr;      // 160 x 100, scaled up by two

    Frames()
    {
        // A fixed seed gives the same pixels in every run, which keeps timings comparable where
        // the cost depends on the alpha.
        std::mt19937 rng(2024);
        for (int i = 0; i < kW * kH; ++i) {
            dst.pixels[i] = rng();
            src.pixels[i] = rng() & 0x00FFFFFF;
            // Soft shapes: runs of transparent, opaque and partly transparent pixels.
            const int x = i % kW, y = i / kW;
            // Cells of 40 x 25 pixels cycle through the three kinds. Pixel (50, 30) has 1 + 1 = 2,
            // the partly transparent kind, and gets alpha (350 + 30) & 0xFF = 124.
            const int kind = (x / 40 + y / 25) % 3;
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint32_t>(x * 7 + y) & 0xFF;
            alphaSrc.pixels[i] = (a << 24) | (rng() & 0x00FFFFFF);
            // A ramp across plus a ripple of 32 rows, wrapped to a byte: (160, 5) gives 127 + 5 =
            // 132, while (319, 31) gives 254 + 31 = 285, which wraps to 29.
            const uint32_t m = static_cast<uint32_t>((x * 255) / kW + (y & 31)) & 0xFF;
            mask.pixels[i] = m << 16 | m << 8 | m;
            maskA8[i] = static_cast<uint8_t>(m);
        }
        for (int i = 0; i < (kW / 2) * (kH / 2); ++i) half.pixels[i] = rng() & 0x00FFFFFF;
        alphaSrc.hasAlpha = 1;
        tables.Build([](int) { return true; });
        pDst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, dst.pixels.get(), kStride);
        pSrc = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, src.pixels.get(), kStride);
        pAlphaSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, alphaSrc.pixels.get(), kStride);
        // One byte per pixel makes the stride kW bytes; pixman needs a multiple of 4, which 320
        // is.
        pMaskA8 = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(maskA8.data()), kW);
        pHalf = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW / 2, kH / 2, half.pixels.get(), kStride / 2);
    }
};

Frames& F()
{
    // Built on the first call. Registration only stores lambdas that call F() later, so the frames
    // are not built during static initialisation.
    static Frames frames;
    return frames;
}

pixman_image_t* Solid(uint16_t alpha, uint16_t grey = 0xFFFF)
{
    // Channels are 16 bits wide. Used as a mask, only the alpha counts, so the default white does
    // no harm there; used as a source, the grey must already be multiplied by the alpha. The
    // caller owns the image and must unref it.
    const pixman_color_t c = {grey, grey, grey, alpha};
    return pixman_image_create_solid_fill(&c);
}

// Scales by two with the given filter (source pixels are 0.5 destination pixels apart).
void SetHalfScale(pixman_image_t* img, pixman_filter_t filter)
{
    pixman_transform_t t;
    // The transform maps destination to source positions, so enlarging by two needs 0.5:
    // destination column 100 reads around source column 50.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(img, &t);
    pixman_image_set_filter(img, filter, nullptr, 0);
}

// A box kernel of 2r + 1 taps with a zero centre, across (horizontal) or down (vertical).
void SetBoxKernel(pixman_image_t* img, int r, bool horizontal)
{
    std::vector<pixman_fixed_t> params;
    // pixman takes the kernel's width and height first, then the weights, all in 16.16 fixed
    // point. For r = 63 that makes 2 + 127 values.
    params.push_back(pixman_int_to_fixed(horizontal ? 2 * r + 1 : 1));
    params.push_back(pixman_int_to_fixed(horizontal ? 1 : 2 * r + 1));
    // The centre counts for nothing, so the other 2r taps share the weight: r = 63 gives 1/126
    // each, 520 in fixed point, together 65520 of 65536.
    for (int k = -r; k <= r; ++k) params.push_back(k == 0 ? 0 : pixman_double_to_fixed(1.0 / (2 * r)));
    pixman_image_set_filter(img, PIXMAN_FILTER_CONVOLUTION, params.data(), static_cast<int>(params.size()));
}

void ResetSource(pixman_image_t* img)
{
    // Transform and filter stay on an image until changed, and the views are shared between pairs.
    // Without this reset, later pairs would measure scaled or blurred reads.
    pixman_image_set_transform(img, nullptr);
    pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

void Composite(pixman_op_t op, pixman_image_t* s, pixman_image_t* m, pixman_image_t* d)
{
    pixman_image_composite32(op, s, m, d, 0, 0, 0, 0, 0, 0, kW, kH);
}

// OVER through a solid mask of the given alpha: a constant-level blend.
void CompositeAtLevel(pixman_image_t* s, uint16_t alpha)
{
    // The mask is made and freed on every call, so that small cost is part of the pixman timing.
    pixman_image_t* m = Solid(alpha);
    Composite(PIXMAN_OP_OVER, s, m, F().pDst);
    pixman_image_unref(m);
}

// Registers name/velum and name/pixman; each body runs once per iteration.
void Pair(const char* name, std::function<void()> velum, std::function<void()> pixman,
          std::function<void()> setUp = nullptr, std::function<void()> tearDown = nullptr)
{
    // Everything is captured by value, since Pair has returned and its arguments are gone by the
    // time a benchmark runs.
    const auto run = [](std::function<void()> body, std::function<void()> before, std::function<void()> after) {
        return [=](benchmark::State& state) {
            F();  // the frames and tables are built before any timing
            // The library may call this function several times with different iteration counts, so
            // set-up and tear-down must bear repeating. An empty function is skipped.
            if (before) before();
            for (auto _ : state) {
                body();
                benchmark::ClobberMemory();
            }
            if (after) after();
            // One item is one pixel: 64000 per iteration, reported as items per second.
            state.SetItemsProcessed(state.iterations() * kW * kH);
        };
    };
    benchmark::RegisterBenchmark((std::string(name) + "/velum").c_str(), run(velum, nullptr, nullptr));
    benchmark::RegisterBenchmark((std::string(name) + "/pixman").c_str(), run(pixman, setUp, tearDown));
}

int RegisterAll()
{
    Pair(
        "BM_Clear", [] { F().dst.Clear(0x00336699); },
        [] { pixman_fill(F().dst.pixels.get(), kW, 32, 0, 0, kW, kH, 0x00336699); });
    Pair(
        "BM_Copy", [] { F().dst.Copy(F().src, 0, 0); }, [] { Composite(PIXMAN_OP_SRC, F().pSrc, nullptr, F().pDst); });
    // Level 100 shifted to 16 bits is 25600 of 65535, about 0.39.
    Pair(
        "BM_BlendLevel", [] { F().dst.Blend(F().src, 0, 0, 100); }, [] { CompositeAtLevel(F().pSrc, 100 << 8); });
    // The pixman side takes two passes, a black fill and then the blend, and both are timed.
    Pair(
        "BM_BlendOverBlack", [] { F().dst.BlendOverBlack(F().src, 0, 0, 100); },
        [] {
            pixman_fill(F().dst.pixels.get(), kW, 32, 0, 0, kW, kH, 0);
            CompositeAtLevel(F().pSrc, 100 << 8);
        });
    Pair(
        "BM_BlendPixelAlpha", [] { F().dst.Blend(F().alphaSrc, 0, 0, 200); },
        [] { CompositeAtLevel(F().pAlphaSrc, 200 << 8); });
    Pair(
        "BM_BlendAlpha", [] { F().dst.BlendAlpha(F().alphaSrc, 0, 0); },
        [] { Composite(PIXMAN_OP_OVER, F().pAlphaSrc, nullptr, F().pDst); });
    Pair(
        "BM_BlendHalf", [] { F().dst.BlendHalf(F().src, 0, 0); }, [] { CompositeAtLevel(F().pSrc, 0x8000); });
    Pair(
        "BM_CopyScaled", [] { F().dst.CopyScaled(F().half, kW, kH, 0, 0); },
        [] { Composite(PIXMAN_OP_SRC, F().pHalf, nullptr, F().pDst); },
        [] { SetHalfScale(F().pHalf, PIXMAN_FILTER_NEAREST); }, [] { ResetSource(F().pHalf); });
    Pair(
        "BM_CopyScaledSmooth", [] { F().dst.CopyScaledSmooth(F().half, kW, kH, 0, 0); },
        [] { Composite(PIXMAN_OP_SRC, F().pHalf, nullptr, F().pDst); },
        [] { SetHalfScale(F().pHalf, PIXMAN_FILTER_BILINEAR); }, [] { ResetSource(F().pHalf); });
    Pair(
        "BM_BlendScaledSmooth", [] { F().dst.BlendScaledSmooth(F().half, kW, kH, 0, 0, 140); },
        [] { CompositeAtLevel(F().pHalf, 140 << 8); }, [] { SetHalfScale(F().pHalf, PIXMAN_FILTER_BILINEAR); },
        [] { ResetSource(F().pHalf); });
    Pair(
        "BM_BlendScaledSmoothOverBlack", [] { F().dst.BlendScaledSmoothOverBlack(F().half, kW, kH, 0, 0, 140); },
        [] {
            pixman_fill(F().dst.pixels.get(), kW, 32, 0, 0, kW, kH, 0);
            CompositeAtLevel(F().pHalf, 140 << 8);
        },
        [] { SetHalfScale(F().pHalf, PIXMAN_FILTER_BILINEAR); }, [] { ResetSource(F().pHalf); });
    Pair(
        "BM_CopyScaledSmoothBurnt", [] { F().dst.CopyScaledSmoothBurnt(F().half, kW, kH, 0, 0, 0x00606060); },
        [] {  // the clear and the scaled copy; pixman has no range replacement
            pixman_fill(F().dst.pixels.get(), kW, 32, 0, 0, kW, kH, 0);
            Composite(PIXMAN_OP_SRC, F().pHalf, nullptr, F().pDst);
        },
        [] { SetHalfScale(F().pHalf, PIXMAN_FILTER_BILINEAR); }, [] { ResetSource(F().pHalf); });
    // The pixman kernel is 127 taps tall, which makes about 8.1 million taps over the 64000
    // pixels. The tear-down is essential here, because pSrc is also the plain source of other
    // pairs.
    Pair(
        "BM_BoxBlur63", [] { F().dst.BoxBlur(F().src, F().tables, 63, 0, 0); },
        [] { Composite(PIXMAN_OP_SRC, F().pSrc, nullptr, F().pDst); }, [] { SetBoxKernel(F().pSrc, 63, false); },
        [] { ResetSource(F().pSrc); });
    Pair(
        "BM_BoxBlurCopy63", [] { F().dst.BoxBlurCopy(F().alphaSrc, F().tables, 63, 0, 0); },
        [] { Composite(PIXMAN_OP_OVER, F().pAlphaSrc, nullptr, F().pDst); },
        [] { SetBoxKernel(F().pAlphaSrc, 63, true); }, [] { ResetSource(F().pAlphaSrc); });
    // The last argument, 150, has no counterpart on the pixman side; this pair and BM_WipeByMask
    // are set beside the same masked OVER.
    Pair(
        "BM_FadeByMask", [] { F().dst.FadeByMask(F().src, F().mask, 0, 0, 150); },
        [] { Composite(PIXMAN_OP_OVER, F().pSrc, F().pMaskA8, F().pDst); });
    Pair(
        "BM_WipeByMask", [] { F().dst.WipeByMask(F().src, F().mask, 0, 0, 127); },
        [] { Composite(PIXMAN_OP_OVER, F().pSrc, F().pMaskA8, F().pDst); });
    // HSL_SATURATION takes the saturation from the source, and hue and luminosity from the
    // destination, so a grey source removes the colour. It works in place: from the second
    // iteration on, the frame is already grey.
    Pair(
        "BM_Grayscale", [] { F().dst.Grayscale(); },
        [] {
            pixman_image_t* grey = Solid(0xFFFF, 0x8080);
            Composite(PIXMAN_OP_HSL_SATURATION, grey, nullptr, F().pDst);
            pixman_image_unref(grey);
        });
    // Alpha 90 << 8 is about 0.35, so each pixman iteration moves the frame that share of the
    // remaining way to white.
    Pair(
        "BM_FadeToColor", [] { F().dst.FadeToColor(0x00FFFFFF, 90); },
        [] {
            pixman_image_t* c = Solid(90 << 8, 90 << 8);  // premultiplied white
            Composite(PIXMAN_OP_OVER, c, nullptr, F().pDst);
            pixman_image_unref(c);
        });
    return 0;
}

// Initialising this constant runs RegisterAll before main, so the pairs are known when the library
// starts. The value itself carries nothing.
const int registered = RegisterAll();

}  // namespace

// Defines an ordinary main, which wins over the weak one in EffectsBench.cpp when both are linked
// together.
BENCHMARK_MAIN();
