// Scene rendering speed: a textured (and a wire) grid of 4000 triangles rendered into 320 x 200.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"
#include "engine3d/SceneLoader.h"
#include "engine3d/SceneWriter.h"
#include "imaging/Image.h"

namespace {

constexpr int Columns = 50, Rows = 40;  // 50 x 40 quads: 4000 triangles

// A wavy grid wider than the view, so some faces are clipped at the border, with a shape key
// pair and a short camera track; loaded through the loader as the show loads its scenes.
Scene GridScene(MaterialType type)
{
    SceneWriter w("bench grid");
    const uint32_t m = w.AddMaterial(type, 0x00C0C0C0);
    const uint32_t o = w.AddObject("grid", m, {0, 0, 120});
    std::vector<Vec3> flat, wavy;
    // One more point than quads each way: 51 x 41 = 2091 vertices, well within the 16-bit face
    // indices below. x spans -300 to 300 and y spans -200 to 200.
    for (int y = 0; y <= Rows; ++y)
        for (int x = 0; x <= Columns; ++x) {
            const Vec3 p = {x * 12.0f - 300, y * 10.0f - 200, 0};
            w.AddVertex(o, p);
            w.AddTexCoord(o, float(x) / Columns, float(y) / Rows);
            // Both key shapes grow in step with AddVertex, so entry n of each belongs to vertex n.
            flat.push_back(p);
            wavy.push_back({p.x, p.y, 25 * std::sin(p.x * 0.02f) * std::cos(p.y * 0.03f)});
        }
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Columns; ++x) {
            // The corners of one quad: a and b on this row, c and d on the next, 51 indices
            // further. For x = 2, y = 1 they are 53, 54, 104 and 105.
            const uint16_t a = uint16_t(y * (Columns + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + Columns + 1),
                           d = uint16_t(c + 1);
            // The two triangles share the diagonal a-d. Taken as edges in corner order, the flags
            // are 0 on that diagonal and 1 on the quad's sides.
            w.AddFace(o, {a, b, d}, {a, b, d}, {1, 1, 0});
            w.AddFace(o, {a, d, c}, {a, d, c}, {0, 1, 1});
        }
    w.AddMorphKey(o, 0, flat);
    w.AddMorphKey(o, 2000, wavy);
    w.AddCameraKey(0, {0, 0, -280}, {0, 0, 0});
    w.AddCameraKey(1000, {20, -10, -260}, {0.2f, 0.1f, 0});
    w.AddCameraKey(2000, {-20, 10, -240}, {0.3f, -0.1f, 0.1f});
    w.AddCameraKey(3000, {0, 0, -220}, {0.4f, 0, 0.2f});
    w.AddCameraKey(4000, {0, 0, -200}, {0.4f, 0, 0.2f});
    std::vector<uint8_t> bytes;
    std::string error;
    Scene scene;
    SceneLoader loader;
    // On failure the scene goes back before the texture is set, since materials[0] may not exist
    // then.
    if (!w.Build(bytes, error) || !loader.LoadFromMemory(scene, bytes.data(), bytes.size())) return scene;
    auto texture = std::make_unique<Image>(256, 256);
    // A grey XOR pattern: x = 3, y = 5 gives 6, hence 0x060606.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) texture->pixels[y * 256 + x] = uint32_t((x ^ y) * 0x010101);
    scene.materials[0].texture = std::move(texture);
    return scene;
}

void RenderGrid(benchmark::State& state, MaterialType type)
{
    // Built, loaded and textured before the loop, so only clearing, animating and rendering are
    // timed.
    Scene scene = GridScene(type);
    Image target(320, 200);
    Camera camera = {};
    uint32_t t = 0;
    size_t triangles = 0;
    for (auto _ : state) {
        target.Clear(0);
        scene.Animate(camera, t);
        RenderScene(camera, scene, target, 512.0f);
        benchmark::DoNotOptimize(target.pixels.get());
        // t takes 50 values, 0 to 1960, and then starts over.
        t = (t + 40) % 2000;  // 25 frames a second through the first two keys
        // The whole grid counts, 4000 triangles a frame, whether or not a face ends up clipped.
        triangles += Columns * Rows * 2;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Read once after the loop: the count as the last frame left it, not a mean over the run.
    state.counters["clipped"] = double(scene.clippedCount);
}

void BM_RenderTexturedScene(benchmark::State& state)
{
    RenderGrid(state, MaterialType::Textured);
}
void BM_RenderOutlinedScene(benchmark::State& state)
{
    RenderGrid(state, MaterialType::TexturedOutlined);
}
void BM_RenderWireScene(benchmark::State& state)
{
    RenderGrid(state, MaterialType::Wire);
}

}  // namespace

BENCHMARK(BM_RenderTexturedScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderOutlinedScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderWireScene)->Unit(benchmark::kMicrosecond);
