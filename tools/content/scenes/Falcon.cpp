// Falcon: a bird beating its wings over a wire landscape that scrolls under it, air specks drifting
// by, the camera circling it. The shapes loop every 5600 ms; the key at 5600 repeats the key at 0.
#include "SceneScripts.h"

#include "SceneKit.h"
#include "imaging/Image.h"
#include "manifest/ShowManifest.h"

namespace scenes {

namespace {

constexpr uint32_t kLoop = 5600;
constexpr uint32_t kLastCameraTime = 47000;
constexpr float kGroundY = 160;
constexpr float kCell = 60;
constexpr int kCells = 16;
constexpr float kPeriod = 240;          // the landscape repeats every kPeriod along z
constexpr float kTravel = 3 * kPeriod;  // distance flown per loop
constexpr int kSpan = 8, kChord = 3, kSides = 8;

// Wing lift at time t of the loop, in radians: four beats, then a glide back into the first beat.
float WingAngle(float t)
{
    const float beating = Smooth(t / 350) * Smooth((2900 - t) / 450);
    return 0.15f + 0.75f * std::sin(2 * kPi * t / 700) * beating;
}

float Bob(float t)
{
    return -4 * std::sin(2 * kPi * t / 700) * Smooth((2900 - t) / 450);
}

const float kBodySections[][2] = {  // z, radius
    {-32, 4}, {-22, 9}, {-6, 12}, {12, 11}, {26, 8}, {34, 7}, {42, 4}, {49, 0.5f}};
constexpr int kBodyRings = 8;

std::vector<Vec3> BodyAt(float t)
{
    std::vector<Vec3> shape;
    const float bob = Bob(t);
    for (const auto& section : kBodySections)
        for (int i = 0; i <= kSides; ++i) {
            const float angle = 2 * kPi * float(i) / float(kSides);
            const float r = section[1];
            shape.push_back({r * std::cos(angle), 0.8f * r * std::sin(angle) + bob, section[0]});
        }
    return shape;
}

// Both wings: rows along the chord, columns along the span, each joint bending the outer part more.
std::vector<Vec3> WingsAt(float t)
{
    std::vector<Vec3> shape;
    const float lift = WingAngle(t), lag = WingAngle(std::fmod(t + kLoop - 120, float(kLoop)));
    const float bob = Bob(t);
    for (int side = -1; side <= 1; side += 2) {
        std::vector<Vec3> joints;
        Vec3 p = {float(side) * 7, bob - 2, 0};
        for (int i = 0; i <= kSpan; ++i) {
            joints.push_back(p);
            const float s = float(i) / float(kSpan);
            const float angle = lift * 0.7f + (lag - 0.15f) * 0.8f * s;
            p = p + Vec3{float(side) * std::cos(angle), -std::sin(angle), 0} * 9.0f;
        }
        for (int j = 0; j <= kChord; ++j) {
            const float c = float(j) / float(kChord);  // 0 trailing edge … 1 leading edge
            for (int i = 0; i <= kSpan; ++i) {
                const int column = side < 0 ? kSpan - i : i;  // the left wing is listed tip first
                const float sc = float(column) / float(kSpan);
                const float lead = 14 - 26 * sc * sc, trail = -20 - 12 * sc;
                const Vec3 joint = joints[size_t(column)];
                shape.push_back({joint.x, joint.y + 3 * c * (1 - sc), trail + (lead - trail) * c});
            }
        }
    }
    return shape;
}

std::vector<Vec3> TailAt(float t)
{
    std::vector<Vec3> shape;
    const float tilt = 0.1f * std::sin(2 * kPi * t / 1400) + Bob(t) * 0.02f;
    for (int j = 0; j <= 2; ++j) {
        const float a = float(j) / 2;  // 0 far end … 1 at the body
        for (int i = 0; i <= 2; ++i) {
            const float s = float(i) - 1;
            const float half = 16 - 11 * a, z = -62 + 32 * a;
            shape.push_back({s * half, Bob(t) + (z + 30) * tilt - 1, z});
        }
    }
    return shape;
}

float GroundHeight(float x, float z)
{
    const float w = 2 * kPi / kPeriod;
    return 28 * std::sin(w * z + x / 70) + 16 * std::sin(x / 45) * std::cos(2 * w * z) - 20 * std::cos(x / 130);
}

// The landscape moved forward by shift along -z: the same heights travel with their vertices.
std::vector<Vec3> GroundAt(float shift)
{
    std::vector<Vec3> shape;
    const float half = kCell * kCells / 2;
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const float x = -half + kCell * float(i), z = half - kCell * float(j);
            shape.push_back({x, kGroundY + GroundHeight(x, z), z - shift});
        }
    return shape;
}

std::vector<Vec3> SpecksAt(float shift)
{
    Prng random(0xFA1C0u);
    std::vector<Vec3> shape;
    for (int n = 0; n < 40; ++n) {
        const Vec3 p = {random.Range(-420, 420), random.Range(-260, 180), random.Range(-kTravel / 2, kTravel / 2)};
        for (int copy = 0; copy < 2; ++copy) {
            const Vec3 c = p + Vec3{0, 0, float(copy) * kTravel - shift};
            shape.push_back(c);
            shape.push_back(c + Vec3{2, 0, 0});
            shape.push_back(c + Vec3{0, 0, 6});
        }
    }
    return shape;
}

// Keys every step ms across the loop, the key at the loop's end equal to the first.
void AddLoopKeys(SceneWriter& writer, uint32_t object, uint32_t step, const std::function<std::vector<Vec3>(float)>& at)
{
    for (uint32_t t = 0; t < kLoop; t += step) writer.AddMorphKey(object, t, at(float(t)));
    writer.AddMorphKey(object, kLoop, at(0));
}

// The scrolling parts move evenly through the loop and jump back by whole periods at its end.
void AddScrollKeys(SceneWriter& writer, uint32_t object, const std::function<std::vector<Vec3>(float)>& at)
{
    writer.AddMorphKey(object, 0, at(0));
    writer.AddMorphKey(object, kLoop - 1, at(kTravel * float(kLoop - 1) / float(kLoop)));
    writer.AddMorphKey(object, kLoop, at(0));
}

void AddVertices(Mesh& mesh, const std::vector<Vec3>& shape)
{
    for (const Vec3& p : shape) mesh.Vertex(p);
}

Pose FalconPose(float t)
{
    const float angle = 2.4f + t / float(kLastCameraTime) * 2.3f * kPi;
    const float radius = 265 + 40 * std::sin(t / 6000);
    const float height = -115 + 60 * std::sin(t / 8000 + 0.8f);
    const Vec3 centre = {0, Bob(std::fmod(t, float(kLoop))) * 0.5f, 8};
    return Pose{centre + Vec3{radius * std::sin(angle), height, radius * std::cos(angle)}, centre};
}

bool BuildFalcon(std::vector<uint8_t>& bytes, std::string& error)
{
    SceneWriter writer("faucon");
    const uint32_t body = writer.AddMaterial(MaterialType::Textured, 0, manifest::Name(manifest::Asset::FalconBody), 1);
    const uint32_t feathers =
        writer.AddMaterial(MaterialType::Textured, 0, manifest::Name(manifest::Asset::FalconFeathers));
    const uint32_t land = writer.AddMaterial(MaterialType::Wire, 0x3A8FB0);
    const uint32_t air = writer.AddMaterial(MaterialType::Points, 0xE0F0FF);

    // The landscape and the specks first: their lines and points are not depth-tested, so the bird
    // drawn after them covers them.
    {
        Mesh mesh{writer, writer.AddObject("relief", land)};
        AddVertices(mesh, GroundAt(0));
        mesh.Grid(0, kCells, kCells);
        AddScrollKeys(writer, mesh.object, GroundAt);
    }
    {
        Mesh mesh{writer, writer.AddObject("air", air)};
        mesh.Specks(SpecksAt(0));
        AddScrollKeys(writer, mesh.object, SpecksAt);
    }
    {
        Mesh mesh{writer, writer.AddObject("corps", body)};
        AddVertices(mesh, BodyAt(0));
        mesh.Grid(0, kSides, kBodyRings - 1);
        AddLoopKeys(writer, mesh.object, 175, BodyAt);
    }
    {
        Mesh mesh{writer, writer.AddObject("ailes", feathers)};
        AddVertices(mesh, WingsAt(0));
        const int perWing = (kSpan + 1) * (kChord + 1);
        mesh.Grid(0, kSpan, kChord);
        mesh.Grid(uint16_t(perWing), kSpan, kChord);
        AddLoopKeys(writer, mesh.object, 175, WingsAt);
    }
    {
        Mesh mesh{writer, writer.AddObject("queue", feathers)};
        AddVertices(mesh, TailAt(0));
        mesh.Grid(0, 2, 2);
        AddLoopKeys(writer, mesh.object, 350, TailAt);
    }
    AddCameraTrack(writer, kLastCameraTime, 500, FalconPose);
    return writer.Build(bytes, error);
}

}  // namespace

void AddFalconScene(std::vector<Asset>& list)
{
    list.push_back(SceneEntry(manifest::Name(manifest::Asset::FalconScene), BuildFalcon));
    list.push_back(TextureEntry(manifest::Name(manifest::Asset::FalconFeathers), 128, 128, [](Image& image) {
        Paint(image, 128, 128, [](float u, float y) {
            const float v = 1 - y;  // 0 at the trailing edge, 1 at the leading edge; u runs to the tip
            // Flight feathers side by side along the span, each with a dark shaft and a rounded tip.
            const float feathers = 10 + 6 * u, f = u * feathers - std::floor(u * feathers);
            const float shaft = std::exp(-(f - 0.5f) * (f - 0.5f) * 300);
            const float tip = 0.12f + 0.1f * std::sqrt(std::max(0.0f, 1 - (2 * f - 1) * (2 * f - 1)));
            const float bars = 0.5f + 0.5f * std::sin(v * kPi * 10);
            Rgb c = Mix({95, 62, 35}, {170, 125, 80}, bars * 0.5f + 0.3f * u);
            c = Scale(c, 0.75f + 0.25f * std::sqrt(std::sin(f * kPi)));  // vanes darken at their edges
            c = Mix(c, {60, 40, 25}, shaft * 0.7f);
            c = Mix(c, {40, 28, 22}, Smooth((tip - v) / 0.03f) * (0.5f + 0.4f * u));  // dark tips
            // Small rounded coverts over the leading third.
            const float row = v * 14, cx = u * 20 + 0.5f * std::floor(row);
            const float scale = std::hypot(cx - std::floor(cx) - 0.5f, row - std::floor(row) - 0.3f);
            const float covert = Smooth((v - 0.62f) / 0.06f);
            c = Mix(c, Mix({120, 85, 55}, {200, 165, 120}, Smooth((0.45f - scale) / 0.2f)), covert);
            return Scale(c, 0.9f + 0.2f * FractalNoise(u * 10, v * 10, 2, 0xFE1u));
        });
    }));
    list.push_back(TextureEntry(manifest::Name(manifest::Asset::FalconBody), 128, 64, [](Image& image) {
        Paint(image, 128, 64, [](float u, float y) {
            const float belly = Smooth(std::sin(u * 2 * kPi) * 1.5f + 0.2f);  // the underside is light
            const float streak = LatticeNoise(u * 40, y * 6, 0xB0D7u);
            Rgb c = Mix({80, 55, 35}, {225, 205, 170}, belly);
            c = Mix(c, {60, 40, 25}, belly * Smooth((streak - 0.6f) / 0.2f) * 0.8f);
            c = Mix(c, {230, 190, 40}, Smooth((0.08f - y) / 0.05f));  // the beak, at the front ring
            return c;
        });
    }));
}

}  // namespace scenes
