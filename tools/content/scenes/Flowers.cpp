// Flowers: the opening flower (a bud that opens, the camera circling it) and the closing flower
// (an open bloom that folds and droops while the camera pulls away). One generator, two settings.
#include "SceneScripts.h"

#include "SceneKit.h"
#include "imaging/Image.h"
#include "manifest/ShowManifest.h"

namespace scenes {

namespace {

struct FlowerStyle {
    const char* sceneName;
    manifest::Asset scene, petalTexture, skyTexture, stemTexture, leafTexture, heartTexture;  // its entries
    uint32_t seed;
    uint32_t lastTime;  // latest time the part shows, ms
    uint32_t lastKey;   // time of the last shape key, past lastTime
    int outerPetals, innerPetals;
    Rgb petalBase, petalTip, leaf, heart;
    uint32_t groundColour, pollenColour, outlineColour;
    bool backdrop = false;                 // closed around by a textured bowl (see AddBackdrop)
    float backdropRim = 0;                 // the bowl's rim above the horizon, radians
    Rgb skyHigh, skyLow, glow;             // the bowl's colour above, below, and of its soft light spots
    std::function<float(float)> openness;  // 0 bud … 1 open, of the time in ms
    std::function<float(float)> droop;     // 0 fresh … 1 wilted
    std::function<Pose(float)> pose;
};

constexpr float kStemHeight = 110;
constexpr float kHeartRadius = 9;

std::string Texture(manifest::Asset texture)
{
    return manifest::Name(texture);
}

// The stem's centre line bends a little to one side.
Vec3 StemPoint(float a)
{
    return {6.0f * std::sin(a * 2.2f), -kStemHeight * a, 0};
}

// One petal at openness o: a curved strip rising from the rim of the heart.
void PetalShape(std::vector<Vec3>& out, float angle, float length, float width, float o, float droop, int across,
                int along)
{
    const Vec3 top = StemPoint(1);
    const Vec3 radial = {std::cos(angle), 0, std::sin(angle)}, side = {-std::sin(angle), 0, std::cos(angle)};
    const Vec3 up = {0, -1, 0};
    const float baseElevation = (82 - 52 * o) * kPi / 180 - droop * 0.5f;
    const float tipElevation = (118 - 132 * o) * kPi / 180 - droop * 1.2f;
    std::vector<Vec3> spine(size_t(along) + 1), direction(size_t(along) + 1);
    Vec3 p = top + radial * kHeartRadius * 0.8f;
    for (int j = 0; j <= along; ++j) {
        const float a = float(j) / float(along);
        const float elevation = baseElevation + (tipElevation - baseElevation) * a;
        const Vec3 d = radial * std::cos(elevation) + up * std::sin(elevation);
        spine[size_t(j)] = p;
        direction[size_t(j)] = d;
        p = p + d * (length / float(along));
    }
    for (int j = 0; j <= along; ++j) {
        const float a = float(j) / float(along);
        const float half = width * 0.5f * std::max(0.18f, std::sin(kPi * (0.12f + 0.8f * a)));
        const Vec3 normal = Cross(side, direction[size_t(j)]);
        for (int i = 0; i <= across; ++i) {
            const float s = float(i) / float(across) * 2 - 1;
            out.push_back(spine[size_t(j)] + side * (s * half) + normal * (s * s * half * (0.45f - 0.25f * o)));
        }
    }
}

void LeafShape(std::vector<Vec3>& out, float height, float angle, float o, float droop)
{
    const Vec3 base = StemPoint(height);
    const Vec3 radial = {std::cos(angle), 0, std::sin(angle)}, side = {-std::sin(angle), 0, std::cos(angle)};
    const Vec3 up = {0, -1, 0};
    const int along = 4;
    Vec3 p = base;
    for (int j = 0; j <= along; ++j) {
        const float a = float(j) / float(along);
        const float elevation = ((75 - 45 * o) - 50 * a * (0.4f + o) - 40 * droop * a) * kPi / 180;
        const Vec3 d = radial * std::cos(elevation) + up * std::sin(elevation);
        const float half = 9 * std::max(0.1f, std::sin(kPi * (0.08f + 0.9f * a)));
        for (int i = 0; i <= 2; ++i)
            out.push_back(p + side * ((float(i) - 1) * half) + up * (std::fabs(float(i) - 1) * half * 0.3f));
        p = p + d * 11.0f;
    }
}

constexpr int kAcross = 4, kAlong = 6;

// The backdrop: a bowl of radius kBackdropRadius around the head of the flower, closed at the bottom,
// its rim above the horizon as high as the camera looks, holding every other object and the camera's whole path. It is
// the first object, so its texture is in the image and the depth buffer before anything else; being the
// farthest surface it never hides the flower. The faces stay small on screen (kBackdropSectors around,
// rings of kBackdropStep down to kBackdropLow, then one ring to the pole, where the camera hardly looks): none
// lies across two corners of the frame, and the clipped ones along the border, drawn after the wire and
// the points, hide little of them.
constexpr float kBackdropRadius = 800;
constexpr float kBackdropLow = -80 * kPi / 180, kBackdropStep = 95.0f / 15 * kPi / 180;
constexpr int kBackdropSectors = 48;
// Its picture: a texel of it is a few pixels wide on the far side of the bowl.
constexpr int kBackdropWidth = 512, kBackdropHeight = 256;

void AddBackdrop(Mesh& mesh, Vec3 centre, float rim)
{
    const int rings = int(std::lround((rim - kBackdropLow) / kBackdropStep));
    // Rows from the rim (v just below 1: the fill leaves out texels above the top row) down to the
    // bottom pole (v = 0); u goes once around.
    for (int j = 0; j <= rings + 1; ++j) {
        const float elevation = j > rings ? -kPi / 2 : rim + (kBackdropLow - rim) * float(j) / float(rings);
        const float r = kBackdropRadius * std::cos(elevation), h = kBackdropRadius * std::sin(elevation);
        const float v = 0.99f * (elevation + kPi / 2) / (rim + kPi / 2);
        for (int i = 0; i <= kBackdropSectors; ++i) {
            const float angle = 2 * kPi * float(i) / float(kBackdropSectors);
            mesh.Vertex(centre + Vec3{r * std::cos(angle), -h, r * std::sin(angle)});
            mesh.Tex(float(i) / float(kBackdropSectors), v);
        }
    }
    const int w = kBackdropSectors + 1;
    for (int j = 0; j <= rings; ++j)
        for (int i = 0; i < kBackdropSectors; ++i) {
            const uint16_t k = uint16_t(j * w + i);
            const uint16_t q[4] = {k, uint16_t(k + 1), uint16_t(k + w + 1), uint16_t(k + w)};
            if (j == rings)  // the last row meets at the pole: one triangle each
                mesh.Triangle(q[0], q[1], q[2], q[0], q[1], q[2]);
            else
                mesh.Quad(q, q);
        }
}

// The backdrop's picture, u once around, y = 0 at the top edge: a calm gradient from skyHigh down to
// skyLow with a few soft light spots. The spots and the grain wrap around in u, so the seam is hidden.
void PaintBackdrop(Image& image, const FlowerStyle& style)
{
    struct Spot {
        float u, y, radius, strength;
    };
    Prng random(style.seed ^ 0xBAC0u);
    std::vector<Spot> spots(14);
    for (Spot& s : spots)
        s = {random.Unit(), random.Range(0.2f, 0.75f), random.Range(0.03f, 0.09f), random.Range(0.25f, 0.6f)};
    const uint32_t seed = style.seed + 21;
    Paint(image, kBackdropWidth, kBackdropHeight, [&](float u, float y) {
        // Grain blended across the seam: at u and at u - 1 the same value.
        const float grain =
            (1 - u) * FractalNoise(u * 6, y * 4, 3, seed) + u * FractalNoise((u - 1) * 6, y * 4, 3, seed);
        Rgb c = Mix(style.skyHigh, style.skyLow, Smooth(y * 1.3f - 0.15f));
        c = Scale(c, 0.8f + 0.4f * grain);
        float light = 0;
        for (const Spot& s : spots) {
            float du = std::fabs(u - s.u);
            du = std::min(du, 1 - du) * 2;  // u spans twice the angle y does
            const float dy = y - s.y, d2 = (du * du + dy * dy) / (s.radius * s.radius);
            light += s.strength * std::exp(-d2);
        }
        return Mix(c, style.glow, std::min(light, 1.0f) * 0.6f);
    });
}

std::vector<Vec3> PetalsAt(const FlowerStyle& style, float t)
{
    std::vector<Vec3> shape;
    const float o = style.openness(t), droop = style.droop(t);
    for (int n = 0; n < style.outerPetals; ++n)
        PetalShape(shape, 2 * kPi * float(n) / float(style.outerPetals), 56, 30, o, droop, kAcross, kAlong);
    for (int n = 0; n < style.innerPetals; ++n)
        PetalShape(shape, 2 * kPi * (float(n) + 0.5f) / float(style.innerPetals), 44, 24, o * 0.75f, droop * 0.7f,
                   kAcross, kAlong);
    return shape;
}

std::vector<Vec3> LeavesAt(const FlowerStyle& style, float t)
{
    std::vector<Vec3> shape;
    const float o = style.openness(t), droop = style.droop(t);
    LeafShape(shape, 0.28f, 0.4f, o, droop);
    LeafShape(shape, 0.5f, 0.4f + kPi * 0.9f, o, droop);
    return shape;
}

std::vector<Vec3> PollenAt(const FlowerStyle& style, float t)
{
    Prng random(style.seed ^ 0x51EDu);
    std::vector<Vec3> shape;
    const float rise = t / float(style.lastTime);
    for (int n = 0; n < 60; ++n) {
        const float angle = random.Range(0, 2 * kPi), radius = random.Range(10, 90);
        const float height = random.Range(-60, 40), speed = random.Range(0.5f, 1.5f);
        const float a = angle + rise * speed * 1.5f;
        const Vec3 c = StemPoint(1) + Vec3{radius * std::cos(a), height - rise * speed * 60, radius * std::sin(a)};
        shape.push_back(c);
        shape.push_back(c + Vec3{1.5f, 0, 0});
        shape.push_back(c + Vec3{0, 1.5f, 0.8f});
    }
    return shape;
}

// Adds a morph key every keyStep ms from 0, and a last one at the style's end key time.
void AddKeys(SceneWriter& writer, uint32_t object, const FlowerStyle& style, uint32_t keyStep,
             const std::function<std::vector<Vec3>(float)>& shapeAt)
{
    for (uint32_t t = 0; t < style.lastKey; t += keyStep) writer.AddMorphKey(object, t, shapeAt(float(t)));
    writer.AddMorphKey(object, style.lastKey, shapeAt(float(style.lastKey)));
}

bool BuildFlower(const FlowerStyle& style, std::vector<uint8_t>& bytes, std::string& error)
{
    SceneWriter writer(style.sceneName);
    const uint32_t petal = writer.AddMaterial(MaterialType::Textured, 0, Texture(style.petalTexture));
    const uint32_t stem = writer.AddMaterial(MaterialType::Textured, 0, Texture(style.stemTexture), 1);
    const uint32_t leaf = writer.AddMaterial(MaterialType::Textured, 0, Texture(style.leafTexture));
    const uint32_t heart =
        writer.AddMaterial(MaterialType::TexturedOutlined, style.outlineColour, Texture(style.heartTexture), 1);
    const uint32_t ground = writer.AddMaterial(MaterialType::WireDirect, style.groundColour);
    const uint32_t pollen = writer.AddMaterial(MaterialType::Points, style.pollenColour);
    if (style.backdrop) {
        const uint32_t backdrop = writer.AddMaterial(MaterialType::Textured, 0, Texture(style.skyTexture));
        Mesh mesh{writer, writer.AddObject("fond", backdrop)};
        AddBackdrop(mesh, StemPoint(1), style.backdropRim);
    }
    // Ground: a wire grid under the flower.
    {
        Mesh mesh{writer, writer.AddObject("sol", ground)};
        mesh.Patch({-260, 0, 260}, {520, 0, 0}, {0, 0, -520}, 10, 10);
    }
    // Stem: a closed tube of six sides along the bent centre line.
    {
        Mesh mesh{writer, writer.AddObject("tige", stem)};
        const int sides = 6, rings = 6;
        for (int j = 0; j <= rings; ++j) {
            const float a = float(j) / float(rings), r = 4.0f - 1.5f * a;
            for (int i = 0; i <= sides; ++i) {
                const float angle = 2 * kPi * float(i) / float(sides);
                mesh.Vertex(StemPoint(a) + Vec3{r * std::cos(angle), 0, r * std::sin(angle)});
            }
        }
        mesh.Grid(0, sides, rings);
    }
    // Heart: a dome on top of the stem, its rings outlined.
    {
        Mesh mesh{writer, writer.AddObject("coeur", heart)};
        const int sectors = 10, rings = 3;
        const Vec3 top = StemPoint(1);
        for (int j = 0; j <= rings; ++j) {
            const float e = kPi * 0.5f * float(j) / float(rings);  // 0 at the rim, pi/2 at the top
            const float r = kHeartRadius * std::cos(e) + (j == rings ? 0.01f : 0), h = 7 * std::sin(e) + 2;
            for (int i = 0; i <= sectors; ++i) {
                const float angle = 2 * kPi * float(i) / float(sectors);
                mesh.Vertex(top + Vec3{r * std::cos(angle), -h, r * std::sin(angle)});
            }
        }
        mesh.Grid(0, sectors, rings, true);
    }
    // Leaves and petals: double-sided strips that change shape over time.
    {
        Mesh mesh{writer, writer.AddObject("feuilles", leaf)};
        for (const Vec3& p : LeavesAt(style, 0)) mesh.Vertex(p);
        for (int n = 0; n < 2; ++n) mesh.Grid(uint16_t(n * 15), 2, 4);
        AddKeys(writer, mesh.object, style, 1500, [&](float t) { return LeavesAt(style, t); });
    }
    {
        Mesh mesh{writer, writer.AddObject("petales", petal)};
        for (const Vec3& p : PetalsAt(style, 0)) mesh.Vertex(p);
        const int perPetal = (kAcross + 1) * (kAlong + 1);
        for (int n = 0; n < style.outerPetals + style.innerPetals; ++n)
            mesh.Grid(uint16_t(n * perPetal), kAcross, kAlong);
        AddKeys(writer, mesh.object, style, 1000, [&](float t) { return PetalsAt(style, t); });
    }
    {
        Mesh mesh{writer, writer.AddObject("pollen", pollen)};
        mesh.Specks(PollenAt(style, 0));
        AddKeys(writer, mesh.object, style, 3000, [&](float t) { return PollenAt(style, t); });
    }
    AddCameraTrack(writer, style.lastTime, 500, style.pose);
    return writer.Build(bytes, error);
}

const Vec3 kHead = {6.0f * 0.808f, -kStemHeight - 14, 0};  // near the top of the stem

FlowerStyle OpeningStyle()
{
    FlowerStyle style;
    style.sceneName = "fleur";
    style.scene = manifest::Asset::FlowerScene;
    style.petalTexture = manifest::Asset::FlowerPetal;
    style.skyTexture = manifest::Asset::FlowerSky;
    style.stemTexture = manifest::Asset::FlowerStem;
    style.leafTexture = manifest::Asset::FlowerLeaf;
    style.heartTexture = manifest::Asset::FlowerHeart;
    style.seed = 0xF1E0u;
    style.lastTime = 23500;
    style.lastKey = 24000;
    style.outerPetals = 7;
    style.innerPetals = 5;
    style.petalBase = {200, 60, 120};
    style.petalTip = {255, 215, 235};
    style.leaf = {60, 150, 50};
    style.heart = {250, 190, 40};
    style.groundColour = 0x2E6A3A;
    style.pollenColour = 0xFFF0A0;
    style.outlineColour = 0x803000;
    style.backdrop = true;
    style.backdropRim = 40 * kPi / 180;  // the camera starts below the head, looking up at it
    style.skyHigh = {14, 20, 52};
    style.skyLow = {12, 34, 30};
    style.glow = {80, 110, 150};
    style.openness = [](float t) { return Smooth((t - 2500) / 15000); };
    style.droop = [](float) { return 0.0f; };
    style.pose = [](float t) {
        const float k = Smooth(t / 23500);
        const float angle = 0.3f + t / 23500 * 1.7f * kPi;
        const float radius = 210 + 190 * k, height = 25 - 210 * k;
        return Pose{{kHead.x + radius * std::cos(angle), kHead.y + height, radius * std::sin(angle)},
                    kHead + Vec3{0, -8 * (1 - k), 0}};
    };
    return style;
}

FlowerStyle ClosingStyle()
{
    FlowerStyle style;
    style.sceneName = "fleur_fin";
    style.scene = manifest::Asset::FlowerEndScene;
    style.petalTexture = manifest::Asset::FlowerEndPetal;
    style.skyTexture = manifest::Asset::FlowerEndSky;
    style.stemTexture = manifest::Asset::FlowerEndStem;
    style.leafTexture = manifest::Asset::FlowerEndLeaf;
    style.heartTexture = manifest::Asset::FlowerEndHeart;
    style.seed = 0xF17Au;
    style.lastTime = 18500;
    style.lastKey = 19000;
    style.outerPetals = 8;
    style.innerPetals = 6;
    style.petalBase = {150, 10, 40};
    style.petalTip = {245, 80, 70};
    style.leaf = {70, 120, 40};
    style.heart = {120, 60, 20};
    style.groundColour = 0x5A4A3A;
    style.pollenColour = 0xD0D0D0;
    style.outlineColour = 0x200800;
    style.backdrop = true;
    style.backdropRim = 15 * kPi / 180;  // the camera looks down all the time
    style.skyHigh = {46, 14, 58};
    style.skyLow = {70, 8, 22};
    style.glow = {150, 70, 110};
    style.openness = [](float t) { return 1 - Smooth((t - 1000) / 14000); };
    style.droop = [](float t) { return Smooth((t - 5000) / 13000); };
    style.pose = [](float t) {
        const float k = Smooth(t / 18500);
        const float angle = 2.2f - t / 18500 * 1.2f * kPi;
        const float radius = 260 + 200 * k, height = -250 + 170 * k;
        return Pose{{kHead.x + radius * std::cos(angle), kHead.y + height, radius * std::sin(angle)},
                    kHead + Vec3{0, 40 * k, 0}};
    };
    return style;
}

void AddFlowerAssets(std::vector<Asset>& list, const FlowerStyle& style)
{
    list.push_back(SceneEntry(manifest::Name(style.scene), [style](std::vector<uint8_t>& bytes, std::string& error) {
        return BuildFlower(style, bytes, error);
    }));
    const uint32_t seed = style.seed;
    list.push_back(TextureEntry(Texture(style.petalTexture), 128, 128, [style, seed](Image& image) {
        Paint(image, 128, 128, [&](float u, float y) {
            const float v = 1 - y;  // 0 at the base of the petal
            const float vein = std::pow(std::fabs(std::sin((u - 0.5f) * kPi * 7 + 0.6f * std::sin(v * 5))), 6.0f);
            const float grain = FractalNoise(u * 8, v * 8, 3, seed);
            Rgb c = Mix(style.petalBase, style.petalTip, Smooth(v * 1.3f - 0.1f));
            c = Mix(c, Scale(style.petalBase, 0.8f), vein * (1 - v) * 0.6f);
            const float edge = 1 - 0.35f * std::pow(std::fabs(u * 2 - 1), 4.0f);
            return Scale(c, (0.85f + 0.3f * grain) * edge);
        });
    }));
    if (style.backdrop)
        list.push_back(TextureEntry(Texture(style.skyTexture), kBackdropWidth, kBackdropHeight,
                                    [style](Image& image) { PaintBackdrop(image, style); }));
    list.push_back(TextureEntry(Texture(style.stemTexture), 64, 64, [style, seed](Image& image) {
        Paint(image, 64, 64, [&](float u, float v) {
            const float stripe = 0.8f + 0.2f * std::sin(u * kPi * 12);
            return Scale(style.leaf, stripe * (0.8f + 0.3f * FractalNoise(u * 4, v * 16, 2, seed + 7)));
        });
    }));
    list.push_back(TextureEntry(Texture(style.leafTexture), 128, 128, [style, seed](Image& image) {
        Paint(image, 128, 128, [&](float u, float y) {
            const float v = 1 - y, x = u - 0.5f;
            const float rib = std::exp(-x * x * 900);
            const float side = std::pow(std::fabs(std::sin((std::fabs(x) * 2.5f - v) * kPi * 5)), 12.0f);
            Rgb c = Scale(style.leaf, 0.75f + 0.4f * FractalNoise(u * 6, v * 6, 3, seed + 3));
            c = Mix(c, Mix(style.leaf, {230, 240, 170}, 0.5f), rib * 0.8f + side * 0.25f);
            return c;
        });
    }));
    list.push_back(TextureEntry(Texture(style.heartTexture), 64, 64, [style, seed](Image& image) {
        Paint(image, 64, 64, [&](float u, float v) {
            const float dots = LatticeNoise(u * 24, v * 24, seed + 11);
            Rgb c = Scale(style.heart, 0.7f + 0.5f * dots);
            return dots > 0.72f ? Mix(c, {90, 40, 10}, 0.7f) : c;
        });
    }));
}

}  // namespace

void AddFlowerScenes(std::vector<Asset>& list)
{
    AddFlowerAssets(list, OpeningStyle());
    AddFlowerAssets(list, ClosingStyle());
}

}  // namespace scenes
