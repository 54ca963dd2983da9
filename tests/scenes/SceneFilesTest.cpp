// The show's scene files: each loads with the program's loader, holds the keys the parts rely on,
// names textures that exist, and shows its subject when rendered at the times the parts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "SceneAssets.h"
#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"
#include "engine3d/SceneArchive.h"
#include "engine3d/SceneLoader.h"
#include "imaging/Image.h"
#include "numeric/Trig.h"
#include "storage/PackWriter.h"

namespace {

const std::vector<Asset>& SceneAssets()
{
    static const std::vector<Asset> list = [] {
        std::vector<Asset> assets;
        AppendSceneAssets(assets);
        return assets;
    }();
    return list;
}

const Asset* FindAsset(const std::string& name)
{
    for (const Asset& asset : SceneAssets())
        if (asset.name == name) return &asset;
    return nullptr;
}

std::vector<uint8_t> MakeBytes(const std::string& entry)
{
    const Asset* asset = FindAsset(entry);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!asset || asset->IsPicture() || !asset->make(bytes, error))
        ADD_FAILURE() << entry << ": " << (asset ? error : "no such entry");
    return bytes;
}

// Loads the entry with the program's loader and gives every material the picture its texture entry
// draws (the logo gets a stand-in picture of the size the logo part installs).
bool LoadScene(const std::string& entry, Scene& scene)
{
    const std::vector<uint8_t> bytes = MakeBytes(entry);
    SceneLoader loader;
    if (!loader.LoadFromMemory(scene, bytes.data(), bytes.size())) {
        ADD_FAILURE() << entry << ": " << loader.errorText;
        return false;
    }
    for (Material& material : scene.materials) {
        auto texture = std::make_unique<Image>(320, 200);
        texture->Clear(0x808080);
        if (const Asset* asset = FindAsset(material.textureName); asset && asset->IsPicture()) asset->draw(*texture);
        material.texture = std::move(texture);
    }
    return true;
}

// The camera's eye in world space: the record holds it rotated into camera axes.
Vec3 Eye(const Camera& camera)
{
    const float p = camera.angles.x, q = camera.angles.y, r = camera.angles.z;
    const float sp = std::sin(p), cp = std::cos(p), sq = std::sin(q), cq = std::cos(q), sr = std::sin(r),
                cr = std::cos(r);
    const float m[3][3] = {{cq * cr, -cq * sr, sq},
                           {cp * sr + sp * sq * cr, cp * cr - sp * sq * sr, -sp * cq},
                           {sp * sr - cp * sq * cr, sp * cr + cp * sq * sr, cp * cq}};
    const Vec3 v = camera.position;
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

struct SceneCase {
    const char* entry;
    uint16_t materials;
    std::vector<const char*> objects;
    const char* subject;          // objects whose names start so must stay in view
    float subjectShare;           // least share of their vertices in front and on screen
    float frameShare;             // least share of the frame drawn
    uint32_t lastShapeKey;        // time of the last morph key
    uint32_t shapeLoop;           // shapes evaluated modulo this (0: not looped)
    uint32_t lastCameraTime;      // latest time a part evaluates the camera (0: fixed camera)
    std::vector<uint32_t> times;  // frames to render
};

const std::vector<SceneCase>& Cases()
{
    static const std::vector<SceneCase> cases = {
        {"data\\3d\\fleur_debut\\fleur.o3d",
         7,
         {"fond", "sol", "tige", "coeur", "feuilles", "petales", "pollen"},
         "petales",
         0.6f,
         0.1f,
         24000,
         0,
         23500,
         {0, 5000, 11000, 17000, 23500}},
        {"data\\3d\\faucon\\faucon.o3d",
         4,
         {"relief", "air", "corps", "ailes", "queue"},
         "ailes",
         0.6f,
         0.02f,
         5600,
         5600,
         46500,
         {0, 1400, 7000, 16000, 27000, 38000, 46500}},
        {"data\\3d\\cite\\cite.o3d",
         7,
         {"etoiles", "rues", "facades1", "facades2", "facades3", "toits", "antennes"},
         "facades",
         0.001f,
         0.25f,
         0,
         0,
         44000,
         {0, 6000, 12000, 18000, 24000, 26000, 30000, 36000, 44000}},
        {"data\\3d\\fleur_fin\\fleur_fin.o3d",
         7,
         {"fond", "sol", "tige", "coeur", "feuilles", "petales", "pollen"},
         "petales",
         0.6f,
         0.1f,
         19000,
         0,
         18500,
         {0, 6000, 12000, 18500}},
        {"data\\gfx\\logo_tavi\\logo.dat", 1, {"logo"}, "logo", 0.4f, 0.1f, 3000, 0, 0, {3, 1000, 2000, 3000}},
    };
    return cases;
}

class SceneFile : public ::testing::TestWithParam<size_t> { };

TEST_P(SceneFile, LoadsWithinLimitsWithItsObjectsAndTextures)
{
    const SceneCase& c = Cases()[GetParam()];
    Scene scene;
    ASSERT_TRUE(LoadScene(c.entry, scene));
    char message[256] = {};
    EXPECT_TRUE(scene.CheckLimits(message, sizeof message)) << message;
    EXPECT_EQ(scene.materialCount, c.materials);
    ASSERT_EQ(scene.objects.size(), c.objects.size());
    size_t faces = 0;
    for (size_t k = 0; k < c.objects.size(); ++k) {
        EXPECT_STREQ(scene.objects[k].name, c.objects[k]);
        faces += scene.objects[k].faces.size();
    }
    RecordProperty("faces", int(faces));
    EXPECT_GE(faces, 300u);
    EXPECT_LE(faces, 6000u);
    // Every texture a material names is an entry of the right kind (the logo's is the logo picture,
    // drawn by the content tool itself).
    for (const Material& material : scene.materials) {
        if (material.type != uint32_t(MaterialType::Textured) &&
            material.type != uint32_t(MaterialType::TexturedOutlined))
            continue;
        if (std::string(c.entry).find("logo.dat") != std::string::npos) {
            EXPECT_STREQ(material.textureName, "data\\gfx\\logo_tavi\\logo_tavi.jpg");
            continue;
        }
        const Asset* texture = FindAsset(material.textureName);
        ASSERT_NE(texture, nullptr) << material.textureName;
        ASSERT_TRUE(texture->IsPicture());
        EXPECT_EQ(material.texture->width, texture->width) << material.textureName;
        EXPECT_EQ(material.texture->height, texture->height) << material.textureName;
    }
    // The same bytes every time.
    EXPECT_EQ(MakeBytes(c.entry), MakeBytes(c.entry));
}

TEST_P(SceneFile, ShapeKeysSpanTheTimesThePartUses)
{
    const SceneCase& c = Cases()[GetParam()];
    Scene scene;
    ASSERT_TRUE(LoadScene(c.entry, scene));
    for (const SceneObject& object : scene.objects) {
        if (object.morphKeys.empty()) continue;
        EXPECT_EQ(object.morphKeys.front().time, 0u) << object.name;
        EXPECT_EQ(object.morphKeys.back().time, c.lastShapeKey) << object.name;
        if (c.shapeLoop) {
            // The loop closes: the last key repeats the first one exactly.
            const MorphKey& first = object.morphKeys.front();
            const MorphKey& last = object.morphKeys.back();
            ASSERT_EQ(first.vertices.size(), last.vertices.size());
            for (size_t v = 0; v < first.vertices.size(); ++v)
                ASSERT_EQ(std::memcmp(&first.vertices[v].local, &last.vertices[v].local, sizeof(Vec3)), 0)
                    << object.name << " vertex " << v;
        }
    }
    if (c.shapeLoop) {
        // 0, 5600 and 11200 give the same shape.
        scene.MorphObjects(0);
        std::vector<Vec3> atZero;
        for (const SceneObject& object : scene.objects)
            for (const Vertex& v : object.vertices) atZero.push_back(v.local);
        scene.MorphObjects(11200 % c.shapeLoop);
        size_t k = 0;
        for (const SceneObject& object : scene.objects)
            for (const Vertex& v : object.vertices) {
                EXPECT_FLOAT_EQ(v.local.x, atZero[k].x);
                EXPECT_FLOAT_EQ(v.local.z, atZero[k++].z);
            }
    }
}

TEST_P(SceneFile, CameraStaysOnTheSplineAndMovesSmoothly)
{
    const SceneCase& c = Cases()[GetParam()];
    Scene scene;
    ASSERT_TRUE(LoadScene(c.entry, scene));
    if (c.lastCameraTime == 0) {
        EXPECT_TRUE(scene.cameraKeys.empty());
        return;
    }
    ASSERT_GE(scene.cameraKeys.size(), 4u);
    EXPECT_EQ(scene.cameraKeys.front().time, 0u);
    EXPECT_LT(c.lastCameraTime, scene.cameraKeys[scene.cameraKeys.size() - 3].time);
    // Sampled every 20 ms, the eye moves at a bounded speed and, above all, without kinks: its
    // second difference stays small where one key hands over to the next.
    float fastest = 0, sharpest = 0, fastestTurn = 0;
    uint32_t fastestAt = 0, sharpestAt = 0, turnAt = 0;
    Vec3 before = {}, last = {};
    Camera previous = {};
    for (uint32_t t = 0; t <= c.lastCameraTime; t += 20) {
        Camera camera = {};
        scene.MoveCamera(camera, t);
        const Vec3 eye = Eye(camera);
        if (t >= 20) {
            const Vec3 d = {eye.x - last.x, eye.y - last.y, eye.z - last.z};
            const float speed = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            const float turn = std::max(std::fabs(camera.angles.x - previous.angles.x),
                                        std::fabs(camera.angles.y - previous.angles.y));
            if (speed > fastest) fastest = speed, fastestAt = t;
            if (turn > fastestTurn) fastestTurn = turn, turnAt = t;
        }
        if (t >= 40) {
            const Vec3 a = {eye.x - 2 * last.x + before.x, eye.y - 2 * last.y + before.y,
                            eye.z - 2 * last.z + before.z};
            const float kink = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
            if (kink > sharpest) sharpest = kink, sharpestAt = t;
        }
        before = last;
        last = eye;
        previous = camera;
    }
    EXPECT_LT(fastest, 20.0f) << "at " << fastestAt << " ms";
    EXPECT_LT(sharpest, 1.0f) << "at " << sharpestAt << " ms";
    EXPECT_LT(fastestTurn, 0.05f) << "at " << turnAt << " ms";
}

void SaveShot(const Image& image, const std::string& entry, uint32_t t)
{
    const char* folder = std::getenv("VELUM_SCENE_SHOTS");
    if (!folder) return;
    std::string base = entry.substr(entry.rfind('\\') + 1);
    const std::string path = std::string(folder) + "/" + base + "_" + std::to_string(t) + ".ppm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6 %d %d 255\n", image.width, image.height);
    for (int i = 0; i < image.width * image.height; ++i) {
        const uint32_t p = image.pixels[size_t(i)];
        const uint8_t rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

TEST_P(SceneFile, RendersItsSubjectInView)
{
    const SceneCase& c = Cases()[GetParam()];
    Scene scene;
    ASSERT_TRUE(LoadScene(c.entry, scene));
    Image frame(320, 200);
    for (uint32_t t : c.times) {
        Camera camera = {};
        scene.MorphObjects(c.shapeLoop ? t % c.shapeLoop : t);
        if (c.lastCameraTime) {
            scene.MoveCamera(camera, t);
        } else {  // the logo part's fixed camera
            camera.position = {0, 0, -280};
            camera.angles = {1.570796f, 0, 0};
        }
        scene.ApplyRotation();
        frame.Clear(0);
        RenderScene(camera, scene, frame, 512);
        SaveShot(frame, c.entry, t);

        size_t lit = 0;
        for (int i = 0; i < frame.width * frame.height; ++i) lit += (frame.pixels[size_t(i)] & 0xFFFFFF) != 0;
        EXPECT_GT(float(lit), c.frameShare * float(frame.width * frame.height)) << c.entry << " at " << t;
        size_t seen = 0, total = 0;
        for (const SceneObject& object : scene.objects) {
            if (std::strncmp(object.name, c.subject, std::strlen(c.subject)) != 0) continue;
            total += object.vertices.size();
            for (const Vertex& v : object.vertices)
                seen += v.view.z > 1 && v.screen.x >= 0 && v.screen.x < 320 && v.screen.y >= 0 && v.screen.y < 200;
        }
        ASSERT_GT(total, 0u);
        EXPECT_GT(float(seen), c.subjectShare * float(total)) << c.entry << " at " << t;
    }
}

// Closed meshes drawn with back faces culled must face outwards: the faces kept for drawing lie
// nearer the camera than the culled ones. The city's streets are always seen from above.
// Every angle the scene's rotations and camera take at any millisecond of the show (a part's local
// time never exceeds it) gets the single-precision sine and cosine nearest the exact values: where the
// C library's differ (by one ulp, about 2 % of these angles), ours are the nearer ones. The exact values
// stand in as the C library's double-precision results, far closer than a float's ulp.
TEST_P(SceneFile, AnglesGetTheNearestSinesAndCosines)
{
    const SceneCase& c = Cases()[GetParam()];
    Scene scene;
    ASSERT_TRUE(LoadScene(c.entry, scene));
    std::set<float> angles = {1.570796f, 0.0f};  // the logo part's fixed camera
    for (const SceneObject& object : scene.objects)
        angles.insert({object.rotation.x, object.rotation.y, object.rotation.z});
    for (uint32_t t = 0; t <= 366500; ++t) {
        Camera camera = {};
        scene.MoveCamera(camera, t);
        angles.insert({camera.angles.x, camera.angles.y, camera.angles.z});
    }
    const auto check = [](float a, float ours, float library, double exact, const char* what) {
        const bool nearby = ours == library || std::nextafter(ours, library) == library;
        EXPECT_TRUE(nearby && std::abs(ours - exact) <= std::abs(library - exact))
            << what << std::hexfloat << "(" << a << ") = " << ours << ", the C library's " << library;
    };
    for (float a : angles) {
        check(a, numeric::Sin(a), std::sin(a), std::sin(static_cast<double>(a)), "sin");
        check(a, numeric::Cos(a), std::cos(a), std::cos(static_cast<double>(a)), "cos");
    }
}

TEST(SceneFacing, ClosedMeshesFaceOutwardsAndStreetsFaceUp)
{
    const struct {
        size_t scene;
        const char* object;
        bool floor;
    } checks[] = {{0, "tige", false}, {1, "corps", false}, {2, "rues", true}, {3, "tige", false}};
    for (const auto& check : checks) {
        const SceneCase& c = Cases()[check.scene];
        Scene scene;
        ASSERT_TRUE(LoadScene(c.entry, scene));
        Image frame(320, 200);
        for (uint32_t t : c.times) {
            Camera camera = {};
            scene.Animate(camera, c.shapeLoop ? t % c.shapeLoop : t);
            scene.MoveCamera(camera, t);
            RenderScene(camera, scene, frame, 512);
            const SceneObject* object = nullptr;
            for (const SceneObject& o : scene.objects)
                if (std::strcmp(o.name, check.object) == 0) object = &o;
            ASSERT_NE(object, nullptr);
            double depth[2] = {0, 0};
            size_t count[2] = {0, 0};
            for (const Face& face : object->faces) {
                float z = 0;
                bool front = true;
                for (uint16_t index : face.vertexIndex) {
                    z += object->vertices[index].view.z;
                    front = front && object->vertices[index].view.z > 1;
                }
                if (!front) continue;
                depth[face.facing ? 1 : 0] += z / 3;
                ++count[face.facing ? 1 : 0];
            }
            if (check.floor) {
                EXPECT_EQ(count[1], 0u) << check.object << " seen from below at " << t;
            } else {
                ASSERT_GT(count[0], 0u);
                ASSERT_GT(count[1], 0u);
                EXPECT_LT(depth[0] / double(count[0]), depth[1] / double(count[1])) << check.object << " at " << t;
            }
        }
    }
}

// The closing flower is rendered over whatever the work image still holds from the part before, so
// its backdrop must cover the frame at every time the part shows, and stay behind the flower; the
// opening flower has the same kind of backdrop. Clipped faces end at the last column and row, which
// the fill leaves out (the part paints them black itself).
TEST(SceneBackdrop, FlowersCoverTheFrameBehindTheFlower)
{
    for (size_t index : {size_t(0), size_t(3)}) {
        const SceneCase& c = Cases()[index];
        Scene scene;
        ASSERT_TRUE(LoadScene(c.entry, scene));
        ASSERT_STREQ(scene.objects[0].name, "fond") << c.entry;
        constexpr uint32_t kMarker = 0xFF00FF;
        Image frame(320, 200);
        for (uint32_t t = 0; t <= c.lastCameraTime; t += 250) {
            Camera camera = {};
            scene.Animate(camera, t);
            frame.Clear(kMarker);
            RenderScene(camera, scene, frame, 512);
            size_t marked = 0;
            int firstX = -1, firstY = -1;
            for (int y = 0; y < 199; ++y)
                for (int x = 0; x < 319; ++x)
                    if ((frame.pixels[size_t(y * 320 + x)] & 0xFFFFFF) == kMarker && marked++ == 0)
                        firstX = x, firstY = y;
            EXPECT_EQ(marked, 0u) << c.entry << " at " << t << " ms, first at (" << firstX << ", " << firstY << ")";
            // Every petal corner on screen is nearer than every backdrop corner on screen.
            float farthestPetal = 0, nearestBackdrop = 1e30f;
            for (const SceneObject& object : scene.objects)
                for (const Vertex& v : object.vertices) {
                    if (v.view.z <= 1 || v.screen.x < 0 || v.screen.x >= 320 || v.screen.y < 0 || v.screen.y >= 200)
                        continue;
                    if (std::strcmp(object.name, "fond") == 0)
                        nearestBackdrop = std::min(nearestBackdrop, v.view.z);
                    else if (std::strcmp(object.name, "petales") == 0)
                        farthestPetal = std::max(farthestPetal, v.view.z);
                }
            EXPECT_GT(farthestPetal, 0.0f) << c.entry << " at " << t << " ms";
            EXPECT_LT(farthestPetal, nearestBackdrop) << c.entry << " at " << t << " ms";
        }
    }
}

// Assembled, the logo's tiles show the logo picture exactly where the part's backdrop has it.
TEST(SceneLogo, AssembledTilesReproduceThePicture)
{
    Scene scene;
    ASSERT_TRUE(LoadScene("data\\gfx\\logo_tavi\\logo.dat", scene));
    Image& picture = *scene.materials[0].texture;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            picture.pixels[size_t(y * 320 + x)] = uint32_t(x * 255 / 319) << 16 | uint32_t(y * 255 / 199) << 8 | 0x40;
    Camera camera = {};
    scene.Animate(camera, 3);
    camera.position = {0, 0, -280};
    camera.angles = {1.570796f, 0, 0};
    Image frame(320, 200);
    frame.Clear(0);
    RenderScene(camera, scene, frame, 512);
    size_t close = 0;
    for (int i = 0; i < 320 * 200; ++i) {
        const uint32_t a = frame.pixels[size_t(i)], b = picture.pixels[size_t(i)];
        close += std::abs(int(a >> 16 & 0xFF) - int(b >> 16 & 0xFF)) <= 3 &&
            std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)) <= 3 && (a & 0xFF) == 0x40;
    }
    EXPECT_GT(close, size_t(320 * 200 * 97 / 100));
}

// Through the archive as the show reads it: the content tool's encoding of every entry, the loader
// on the archive, and the texture loading, which must find a picture of the drawn size for every
// textured material of the four scenes that load textures.
TEST(SceneArchive, ScenesAndTexturesLoadFromTheShowArchive)
{
    std::vector<PackEntry> entries;
    for (const Asset& asset : SceneAssets()) {
        PackEntry entry{asset.name, {}};
        std::string error;
        ASSERT_TRUE(ProduceAsset(asset, entry.data, error)) << error;
        entries.push_back(std::move(entry));
    }
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velum_scenes_" + std::to_string(::getpid()) + ".pak")).string();
    std::string error;
    ASSERT_TRUE(WritePackArchive(path, entries, error)) << error;
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove(path); }
    } remove{path};

    for (const SceneCase& c : Cases()) {
        Scene scene;
        SceneLoader loader;
        ASSERT_TRUE(loader.Load(scene, path.c_str(), c.entry)) << c.entry << ": " << loader.errorText;
        EXPECT_EQ(scene.objects.size(), c.objects.size()) << c.entry;
        if (std::string(c.entry).find("logo.dat") != std::string::npos)
            continue;  // its part installs the logo picture itself
        LoadSceneTextures(scene, path.c_str());
        for (const Material& material : scene.materials) {
            const Asset* texture = FindAsset(material.textureName);
            if (!texture) continue;
            ASSERT_TRUE(material.texture && material.texture->IsUsable()) << material.textureName;
            EXPECT_EQ(material.texture->width, texture->width) << material.textureName;
            EXPECT_EQ(material.texture->height, texture->height) << material.textureName;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShowScenes, SceneFile, ::testing::Range(size_t(0), Cases().size()));

}  // namespace
