// City: a night city of lit towers on a grid of streets under the stars; the camera dives into one
// street, climbs out, turns and flies back down another.
#include "SceneScripts.h"

#include <algorithm>

#include "SceneKit.h"
#include "imaging/Image.h"
#include "manifest/ShowManifest.h"

namespace scenes {

namespace {

// Builds the city scene and registers it together with the textures it uses. Buildings lays out a
// fixed pseudo-random list of boxes, and BuildCity turns each box into walls, a roof and, on high
// ones, a mast. CityPose takes the camera position from Route and bends its aim towards the city's
// centre. StreetX and the size constants are shared by the boxes and the street picture, so walls,
// pavements and flight path only line up while they are changed together. The ground is y = 0 and
// up is negative y throughout.
constexpr int kBlocks = 8;
constexpr float kPitch = 200;  // street centre to street centre
constexpr float kStreet = 50;  // street width
constexpr float kMargin = 8;   // pavement between street and walls
constexpr float kStorey = 64;  // a facade texture covers kStorey x kStorey
constexpr uint32_t kLastTime = 44000;
// The facade textures, one per kind of building.
std::string Facade(int k)
{
    return manifest::Name(manifest::Asset::CityFacades, size_t(k));
}

// Centre line of street k, for z as well as x. With eight blocks k runs from 0 at -800 to 8 at
// 800; the route's two street runs, at x = -200 and x = 400, are streets 3 and 6.
float StreetX(int k)
{
    return -kPitch * kBlocks / 2 + kPitch * float(k);
}

// The footprint in ground coordinates, with x0 < x1 and z0 < z1. The height is positive here and
// is negated when vertices are made.
struct Box {
    float x0, z0, x1, z1, height;
};

std::vector<Box> Buildings()
{
    // The fixed seed and the fixed order of draws give the same city on each build. An added or
    // moved draw changes every building after it.
    Prng random(0xC17Eu);
    std::vector<Box> boxes;
    for (int bj = 0; bj < kBlocks; ++bj)
        for (int bi = 0; bi < kBlocks; ++bi) {
            const float x0 = StreetX(bi) + kStreet / 2 + kMargin, x1 = StreetX(bi + 1) - kStreet / 2 - kMargin;
            const float z0 = StreetX(bj) + kStreet / 2 + kMargin, z1 = StreetX(bj + 1) - kStreet / 2 - kMargin;
            const float cx = (x0 + x1) / 2, cz = (z0 + z1) / 2;
            // 1 at the middle, 0 from 800 units outwards, so the skyline peaks in the centre. The
            // innermost blocks (centre at 100, 100) get about 0.82 and a tall of about 226; a
            // corner block gets 70.
            const float centre = 1 - std::min(1.0f, std::sqrt(cx * cx + cz * cz) / 800);
            const float tall = 70 + 190 * centre;
            const uint32_t layout = random.Next() % 3;
            if (layout == 0) {  // one tower on the whole block
                boxes.push_back({x0, z0, x1, z1, tall * random.Range(0.8f, 1.3f)});
            } else if (layout == 1) {  // two slabs
                const float split = random.Range(0.4f, 0.6f) * (x1 - x0) + x0;
                boxes.push_back({x0, z0, split - 6, z1, tall * random.Range(0.5f, 1.1f)});
                boxes.push_back({split + 6, z0, x1, z1, tall * random.Range(0.4f, 1.0f)});
            } else {  // four smaller houses
                const float mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
                const float xs[3] = {x0, mx, x1}, zs[3] = {z0, mz, z1};
                for (int q = 0; q < 4; ++q) {
                    // q counts the quarters: bit 0 picks the column, bit 1 the row. Only the sides
                    // facing the block's middle are pulled in by 5, which leaves an alley 10 wide.
                    const int i = q & 1, j = q >> 1;
                    boxes.push_back({xs[i] + (i ? 5.0f : 0.0f), zs[j] + (j ? 5.0f : 0.0f),
                                     xs[i + 1] - (i ? 0.0f : 5.0f), zs[j + 1] - (j ? 0.0f : 5.0f),
                                     tall * random.Range(0.25f, 0.6f)});
                }
            }
        }
    return boxes;
}

// One wall: chunks of about kStorey square, each mapping the whole facade picture.
void Wall(Mesh& mesh, Vec3 corner, Vec3 along, float height)
{
    // Rounded to the nearest whole number of pictures, so no picture is cut at a corner; they
    // stretch a little instead. A wall 134 long gets 2 chunks of 67. The minimum of 1 keeps low
    // houses, which would round to 0, from dividing by zero below.
    const int nu = std::max(1, int(Length(along) / kStorey + 0.5f)), nv = std::max(1, int(height / kStorey + 0.5f));
    const Vec3 up = {0, -height / float(nv), 0}, step = along * (1.0f / float(nu));
    const uint16_t t[4] = {mesh.Tex(0, 0), mesh.Tex(1, 0), mesh.Tex(1, 1), mesh.Tex(0, 1)};
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const Vec3 a = corner + step * float(i) + up * float(j);
            const uint16_t v[4] = {mesh.Vertex(a), mesh.Vertex(a + step), mesh.Vertex(a + step + up),
                                   mesh.Vertex(a + up)};
            mesh.Quad(v, t);
        }
}

void AddBuilding(Mesh& facade, Mesh& roofs, const Box& b)
{
    const float w = b.x1 - b.x0, d = b.z1 - b.z0;
    // Each wall starts where the previous one ended. Going round in one direction gives all four
    // the same winding seen from outside.
    Wall(facade, {b.x0, 0, b.z0}, {w, 0, 0}, b.height);
    Wall(facade, {b.x1, 0, b.z0}, {0, 0, d}, b.height);
    Wall(facade, {b.x1, 0, b.z1}, {-w, 0, 0}, b.height);
    Wall(facade, {b.x0, 0, b.z1}, {0, 0, -d}, b.height);
    roofs.Patch({b.x0, -b.height, b.z0}, {w, 0, 0}, {0, 0, d}, 1, 1);
}

// A lattice mast: a tall thin pyramid standing on a roof.
void AddMast(Mesh& mesh, const Box& b)
{
    const float cx = (b.x0 + b.x1) / 2, cz = (b.z0 + b.z1) / 2, base = 6, top = -b.height - 70;
    const uint16_t apex = mesh.Vertex({cx, top, cz});
    const uint16_t t = mesh.Tex(0, 0);
    uint16_t corners[4];
    for (int k = 0; k < 4; ++k) {
        const float a = kPi * 0.5f * float(k);
        corners[k] = mesh.Vertex({cx + base * std::cos(a), -b.height, cz + base * std::sin(a)});
    }
    // The modulo closes the ring, joining corner 3 to corner 0. One texture coordinate serves all
    // corners, since the mast's material is plain wire.
    for (int k = 0; k < 4; ++k) mesh.Triangle(corners[k], corners[(k + 1) % 4], apex, t, t, t);
}

// The flight: way points (time in s, position), joined by Catmull-Rom curves.
const float kRoute[][4] = {
    {-3, -200, -480, -1250}, {0, -200, -420, -1100},  {4, -200, -300, -850}, {8, -200, -70, -650},
    {11, -200, -42, -320},   {14, -200, -42, 20},     {17, -200, -60, 360},  {19.5f, -140, -280, 470},
    {22, 60, -380, 540},     {24.5f, 300, -350, 480}, {27, 400, -230, 250},  {30, 400, -70, -60},
    {33, 400, -45, -350},    {36, 380, -220, -560},   {39, 200, -380, -640}, {42, -100, -480, -560},
    {45, -380, -540, -300},  {48, -560, -580, 50},    {51, -600, -600, 400}, {54, -560, -620, 700}};

Vec3 RoutePoint(int i)
{
    const int last = int(sizeof kRoute / sizeof kRoute[0]) - 1;
    // Clamping repeats the first and last way points, so the curve has its outer neighbours at
    // both ends of the table.
    i = std::max(0, std::min(last, i));
    return {kRoute[i][1], kRoute[i][2], kRoute[i][3]};
}

Vec3 Route(float seconds)
{
    // Finds the segment holding this time; at 9 s it stops at i = 3 (8 s to 11 s) and u becomes
    // 1/3. The loop bound keeps i + 1 inside the table, and times outside the table stay at its
    // first or last point. Way point times must strictly increase, or the division fails.
    int i = 0;
    while (i + 2 < int(sizeof kRoute / sizeof kRoute[0]) && kRoute[i + 1][0] <= seconds) ++i;
    const float u = std::max(0.0f, std::min(1.0f, (seconds - kRoute[i][0]) / (kRoute[i + 1][0] - kRoute[i][0])));
    const Vec3 p0 = RoutePoint(i - 1), p1 = RoutePoint(i), p2 = RoutePoint(i + 1), p3 = RoutePoint(i + 2);
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
}

Pose CityPose(float t)
{
    const float s = t / 1000;
    const Vec3 eye = Route(s);
    // The heading is the ground direction to the point 0.4 s further on. It needs the route to
    // outlast kLastTime by that much, as eye and target would otherwise coincide and leave no
    // direction to normalize; the table runs to 54 s, the track to 44 s.
    Vec3 ahead = Route(s + 0.4f) - eye;
    ahead.y = 0;
    ahead = Normalize(ahead);
    // Low in a street the camera looks along it; higher up it looks further down and, while the
    // city's centre lies ahead, turns towards it.
    const Vec3 along = eye + ahead * 300 + Vec3{0, 25 - eye.y * 0.4f, 0};
    const Vec3 centre = {0, -40, 0};
    Vec3 toCentre = centre - eye;
    toCentre.y = 0;
    // Rises while the cosine between heading and centre goes from -0.2 to 0.6, so the turn sets in
    // gradually. The height term below goes from 0 at 70 up to 1 at 300 up, and the factor 0.75
    // keeps part of the forward look.
    const float facing = Smooth((Dot(ahead, Normalize(toCentre)) + 0.2f) / 0.8f);
    return Pose{eye, Lerp(along, centre, 0.75f * facing * Smooth((-eye.y - 70) / 230))};
}

bool BuildCity(std::vector<uint8_t>& bytes, std::string& error)
{
    SceneWriter writer("cite");
    uint32_t facade[3];
    for (int k = 0; k < 3; ++k) facade[k] = writer.AddMaterial(MaterialType::Textured, 0, Facade(k), 1);
    const uint32_t roof = writer.AddMaterial(MaterialType::Textured, 0, manifest::Name(manifest::Asset::CityRoof), 1);
    const uint32_t street =
        writer.AddMaterial(MaterialType::Textured, 0, manifest::Name(manifest::Asset::CityStreet), 1);
    const uint32_t mast = writer.AddMaterial(MaterialType::Wire, 0xFF5040);
    const uint32_t stars = writer.AddMaterial(MaterialType::Points, 0xFFFFFF);

    // Stars first: points are not depth-tested, so everything drawn later covers them.
    Prng sky(0x57A5u);
    {
        Mesh mesh{writer, writer.AddObject("etoiles", stars)};
        std::vector<Vec3> corners;
        for (int n = 0; n < 160; ++n) {
            // Way above the roofs, masts and way points, so the camera never flies among the
            // stars. Each star is a tiny triangle of three corners.
            const Vec3 p = {sky.Range(-2600, 2600), sky.Range(-1400, -700), sky.Range(-2600, 2600)};
            corners.push_back(p);
            corners.push_back(p + Vec3{0.5f, 0, 0});
            corners.push_back(p + Vec3{0, 0, 0.5f});
        }
        mesh.Specks(corners);
    }
    {
        Mesh mesh{writer, writer.AddObject("rues", street)};
        // One extra block on each side: the ground reaches from -1000 to 1000, while the outermost
        // streets lie at -800 and 800.
        const float half = kPitch * kBlocks / 2 + kPitch;
        const int cells = kBlocks + 2;
        // One picture per block, centred on the block: the street centres run along its edges.
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i)
                mesh.Patch({-half + kPitch * float(i), 0, -half + kPitch * float(j)}, {kPitch, 0, 0}, {0, 0, kPitch}, 1,
                           1);
    }
    Mesh walls[3] = {{writer, writer.AddObject("facades1", facade[0])},
                     {writer, writer.AddObject("facades2", facade[1])},
                     {writer, writer.AddObject("facades3", facade[2])}};
    Mesh roofs{writer, writer.AddObject("toits", roof)};
    Mesh masts{writer, writer.AddObject("antennes", mast)};
    // A separate generator for the facade choice, drawn once per box, so changing it leaves the
    // layout alone.
    Prng random(0x7A11u);
    const std::vector<Box> boxes = Buildings();
    for (const Box& b : boxes) {
        AddBuilding(walls[random.Next() % 3], roofs, b);
        // Only single towers and slabs on the twelve blocks nearest the centre can pass this
        // height; the small houses stay below 136.
        if (b.height > 220) AddMast(masts, b);
    }
    AddCameraTrack(writer, kLastTime, 500, CityPose);
    return writer.Build(bytes, error);
}

// A facade: a wall colour, a window grid of four by four, some windows lit.
void DrawFacade(Image& image, uint32_t seed, Rgb wall, Rgb light)
{
    Prng random(seed);
    bool lit[16];
    float warmth[16];
    // Decided per window before painting, so all texels of a window agree. Warmth is drawn for
    // dark windows too.
    for (int k = 0; k < 16; ++k) {
        lit[k] = random.Unit() < 0.55f;
        warmth[k] = random.Unit();
    }
    Paint(image, 128, 128, [&](float u, float v) {
        // The minimum keeps u or v = 1 in the last cell. For u = 0.35, v = 0.6 the cell is column
        // 1, row 2, the position inside it is 0.4, 0.4, and the window index is 9.
        const int cx = std::min(3, int(u * 4)), cy = std::min(3, int(v * 4));
        const float fx = u * 4 - float(cx), fy = v * 4 - float(cy);
        const bool window = fx > 0.2f && fx < 0.8f && fy > 0.25f && fy < 0.8f;
        const float grain = 0.8f + 0.3f * FractalNoise(u * 16, v * 16, 3, seed);
        if (!window) return Scale(wall, grain);
        const int k = cy * 4 + cx;
        if (!lit[k]) return Scale(Mix(wall, {10, 14, 30}, 0.8f), grain);
        const float glow = 1 - 0.3f * fy;
        return Scale(Mix(light, {255, 240, 200}, warmth[k] * 0.6f), glow);
    });
}

}  // namespace

void AddCityScene(std::vector<Asset>& list)
{
    list.push_back(SceneEntry(manifest::Name(manifest::Asset::CityScene), BuildCity));
    const Rgb walls[3] = {{90, 90, 100}, {120, 70, 55}, {50, 70, 110}};
    const Rgb lights[3] = {{255, 210, 110}, {255, 180, 90}, {170, 220, 255}};
    // The lambda copies k and the colours, so it doesn't depend on this function's locals. The
    // seed differs per k, giving each facade its own pattern of lit windows.
    for (int k = 0; k < 3; ++k)
        list.push_back(TextureEntry(Facade(k), 128, 128, [k, walls, lights](Image& image) {
            DrawFacade(image, 0xFACAu + uint32_t(k), walls[k], lights[k]);
        }));
    list.push_back(TextureEntry(manifest::Name(manifest::Asset::CityRoof), 64, 64, [](Image& image) {
        Paint(image, 64, 64, [](float u, float v) {
            // Distance to the nearest border: a strip of 0.06 becomes a brighter rim, and one
            // small square is darkened as a vent.
            const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            const float vent = (std::fabs(u - 0.3f) < 0.08f && std::fabs(v - 0.6f) < 0.08f) ? 0.6f : 1.0f;
            return Scale(Rgb{70, 70, 75},
                         (edge < 0.06f ? 1.4f : 0.9f + 0.2f * LatticeNoise(u * 12, v * 12, 0x70Fu)) * vent);
        });
    }));
    list.push_back(TextureEntry(manifest::Name(manifest::Asset::CityStreet), 128, 128, [](Image& image) {
        Paint(image, 128, 128, [](float u, float v) {
            // The block fills the middle, half a street runs along every edge.
            const float street = kStreet / 2 / kPitch, pave = (kStreet / 2 + kMargin) / kPitch;
            // The limits come to 25/200 = 0.125 and 33/200 = 0.165, so an edge distance of 0.05 is
            // roadway, 0.14 pavement and 0.3 ground. Buildings uses the same 33 units, so walls
            // begin where the pavement ends.
            const float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
            const float grain = 0.85f + 0.3f * LatticeNoise(u * 40, v * 40, 0x5EEDu);
            if (edge > pave) return Scale(Rgb{45, 50, 45}, grain);       // the ground between the buildings
            if (edge > street) return Scale(Rgb{110, 110, 105}, grain);  // pavement
            // At a crossing both directions qualify, and the street along u wins.
            const bool alongU = std::min(v, 1 - v) < street;
            const float run = alongU ? u : v;
            // Each picture draws half of the centre line and the neighbouring block's picture the
            // other half. Eight dashes per block make one every 25 units, half of it painted.
            const bool dash = edge < 0.012f && std::fmod(run * 8, 1.0f) < 0.5f;
            return dash ? Rgb{230, 220, 150} : Scale(Rgb{30, 30, 34}, grain);
        });
    }));
}

}  // namespace scenes
