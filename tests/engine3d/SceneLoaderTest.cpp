// SceneLoader and SceneWriter: the file layout byte by byte, round trips, and the refused files.
#include "engine3d/SceneLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine3d/Scene.h"
#include "engine3d/SceneWriter.h"
#include "storage/AllocationCount.h"

namespace {

// Little-endian bytes written by hand, independent of the writer.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& U32(uint32_t v)
    {
        // Shifting fixes the order whatever the host's byte order: 250 becomes FA 00 00 00.
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Bytes& F(float f)
    {
        // The float's bits are copied into an integer, since reading them through a cast pointer
        // would break the aliasing rules.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return U32(u);
    }
    Bytes& Text(const char* s)
    {
        // The + 1 takes the terminating zero along, so "O3D" occupies four bytes. The offsets in
        // RefusesCountsTheFileCannotHold count on that.
        b.insert(b.end(), s, s + std::strlen(s) + 1);
        return *this;
    }
};

// One material, one camera key, one object with three vertices, one face and one morph key.
Bytes HandMadeFile()
{
    // The layout here is tied to other tests: changing a text or a record moves the offsets worked
    // out in RefusesCountsTheFileCannotHold.
    Bytes f;
    f.Text("O3D").Text("hand");
    f.U16(1);
    // The numbers in this record all differ, so a field read at the wrong offset or width shows up
    // as a wrong value.
    f.U32(4)
        .Text("first")
        .Text("second")
        .Text("data\\tex.jpg")
        .U16(0xBEEF)
        .U32(0x00123456)
        .U32(7)
        .U32(1)
        .U8(9)
        .U32(11)
        .U32(12);
    f.U32(1).U32(250);                           // one camera key at 250 ms
    // Each float equals its index, which lets the checks name a member by its number: angles.x is
    // 6 and the last spare is 12.
    for (int i = 0; i < 13; ++i) f.F(float(i));  // position 0 1 2, spares, angles 6 7 8
    f.U32(1).U32(0);                             // one object, material 0
    f.U32(3);
    for (int v = 0; v < 3; ++v) {
        const float x = float(v), y = float(v + 1), z = 2.0f;
        // The fifth value is the cross term, stored in the file beside the coordinates. For vertex
        // 2 it is -(2 * 3) = -6.
        f.U32(0).F(x).F(y).F(z).F(-(x * y));
        for (int i = 0; i < 8; ++i) f.F(99.0f);  // world, view, screen: overwritten at run time
    }
    f.U32(3).F(0).F(0).F(1).F(0).F(0).F(1);
    // The texture indices run 2, 1, 0 against the vertex indices 0, 1, 2, so swapping the two
    // lists would fail the checks on both.
    f.U32(1).U32(1).U16(0).U16(1).U16(2).U16(2).U16(1).U16(0).U32(1).U32(0).U32(1).U32(0).U32(0);
    f.F(1).F(2).F(3).F(0).F(0).F(0).F(0.5f).F(0.25f).F(0.125f);
    f.Text("obj");
    // The key repeats the vertex count, which has to equal the object's own 3;
    // RefusesScenesBeyondTheLimits covers a key that falls short.
    f.U32(1).U32(40).U32(3);  // one morph key at 40 ms
    for (int v = 0; v < 3; ++v) {
        f.U32(0).F(1).F(1).F(1).F(-1);
        for (int i = 0; i < 8; ++i) f.F(0);
    }
    f.U32(0);
    return f;
}

TEST(SceneLoader, ReadsEveryFieldOfTheFileLayout)
{
    const Bytes file = HandMadeFile();
    Scene scene;
    SceneLoader loader;
    ASSERT_TRUE(loader.LoadFromMemory(scene, file.b.data(), file.b.size())) << loader.errorText;
    EXPECT_STREQ(loader.errorText, "");
    EXPECT_STREQ(scene.name, "hand");
    ASSERT_EQ(scene.materialCount, 1);
    const Material& m = scene.materials[0];
    EXPECT_EQ(m.type, 4u);
    EXPECT_STREQ(m.firstText, "first");
    EXPECT_STREQ(m.secondText, "second");
    EXPECT_STREQ(m.textureName, "data\\tex.jpg");
    EXPECT_EQ(m.colour, 0x00123456u);
    EXPECT_EQ(m.cullBackFaces, 1u);
    // Reading the scene gives the material its texture name only; no picture is loaded at this
    // stage.
    EXPECT_EQ(m.texture, nullptr);
    ASSERT_EQ(scene.cameraKeys.size(), 1u);
    EXPECT_EQ(scene.cameraKeys[0].time, 250u);
    EXPECT_EQ(scene.cameraKeys[0].camera.position.z, 2.0f);
    EXPECT_EQ(scene.cameraKeys[0].camera.angles.x, 6.0f);
    EXPECT_EQ(scene.cameraKeys[0].camera.spareB[3], 12.0f);
    ASSERT_EQ(scene.objects.size(), 1u);
    const SceneObject& o = scene.objects[0];
    ASSERT_EQ(o.vertices.size(), 3u);
    EXPECT_EQ(o.vertices[2].local.y, 3.0f);
    EXPECT_EQ(o.vertices[2].crossTerm, -6.0f);
    ASSERT_EQ(o.texCoords.size(), 3u);
    EXPECT_EQ(o.texCoords[1].u, 1.0f);
    ASSERT_EQ(o.faces.size(), 1u);
    EXPECT_EQ(o.faces[0].vertexIndex[2], 2);
    EXPECT_EQ(o.faces[0].texCoordIndex[0], 2);
    EXPECT_EQ(o.faces[0].edgeFlags[0], 1u);
    EXPECT_EQ(o.faces[0].edgeFlags[1], 0u);
    EXPECT_EQ(o.position.y, 2.0f);
    EXPECT_EQ(o.rotation.z, 0.125f);
    EXPECT_STREQ(o.name, "obj");
    ASSERT_EQ(o.morphKeys.size(), 1u);
    EXPECT_EQ(o.morphKeys[0].time, 40u);
    EXPECT_EQ(o.morphKeys[0].vertices.size(), 3u);
    // The loader itself prepares the array for clipped triangles, so a freshly loaded scene has
    // room for 1000 of them.
    EXPECT_EQ(scene.clipped.capacity, 1000u);
    EXPECT_EQ(scene.clipped.growStep, 2000u);
    EXPECT_EQ(scene.clipped.maxSize, 1000000u);
    EXPECT_EQ(scene.clippedCount, 0u);

    // The writer gives back the very same bytes.
    EXPECT_EQ(SerializeScene(scene, "O3D"), file.b);
}

TEST(SceneLoader, EmptyScenesAndNonPositiveCounts)
{
    // Camera key and object counts are taken as signed: 0xFFFFFFFF is -1 and 0x80000000 the lowest
    // 32-bit value. Both mean no records, as zero does, and the load still succeeds.
    for (uint32_t count : {0u, 0xFFFFFFFFu, 0x80000000u}) {
        Bytes f;
        f.Text("tag").Text("empty").U16(0).U32(count).U32(count);
        Scene scene;
        SceneLoader loader;
        ASSERT_TRUE(loader.LoadFromMemory(scene, f.b.data(), f.b.size())) << loader.errorText;
        EXPECT_STREQ(scene.name, "empty");
        EXPECT_TRUE(scene.cameraKeys.empty());
        EXPECT_TRUE(scene.objects.empty());
        EXPECT_EQ(scene.materialCount, 0);
    }
}

// The limit tests expect messages built from these sizes, such as "vertex 4 of 4" and "material 2
// of 2". Adding a vertex, texture coordinate or material here means changing those texts too.
SceneWriter Sample()
{
    SceneWriter w("sample");
    w.AddMaterial(MaterialType::Textured, 0x00102030, "data\\3d\\a.jpg", 1);
    const uint32_t wire = w.AddMaterial(MaterialType::Wire, 0x00FF00FF);
    const uint32_t o = w.AddObject("wing", wire, {1, 2, 3}, {0.1f, 0.2f, 0.3f});
    for (int i = 0; i < 4; ++i) {
        w.AddVertex(o, {float(i), float(i * 2), float(-i)});
        w.AddTexCoord(o, 0.25f * i, 1.0f - 0.25f * i);
    }
    w.AddFace(o, {0, 1, 2}, {0, 1, 2}, {1, 0, 1});
    w.AddFace(o, {0, 2, 3}, {0, 2, 3});
    w.AddMorphKey(o, 0, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    w.AddMorphKey(o, 1000, {{1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {4, 3, 3}});
    w.AddCameraKey(0, {0, 0, -280}, {0, 0, 0});
    w.AddCameraKey(500, {1, 0, -280}, {0.5f, 0, 0});
    return w;
}

TEST(SceneWriter, RoundTripThroughTheLoader)
{
    const SceneWriter w = Sample();
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(w.Build(bytes, error)) << error;
    Scene scene;
    SceneLoader loader;
    ASSERT_TRUE(loader.LoadFromMemory(scene, bytes.data(), bytes.size())) << loader.errorText;
    // Comparing the serialised bytes covers the fields that the single checks below don't look at.
    EXPECT_EQ(SerializeScene(scene, w.tag), bytes);
    const SceneObject& o = scene.objects[0];
    EXPECT_STREQ(o.name, "wing");
    // Vertex 3 is (3, 6, -3), so AddVertex must have filled in -(3 * 6) = -18.
    EXPECT_EQ(o.vertices[3].crossTerm, -18.0f);
    EXPECT_EQ(o.morphKeys[1].vertices[3].local.x, 4.0f);
    EXPECT_EQ(o.faces[0].edgeFlags[2], 1u);
    EXPECT_STREQ(scene.materials[0].textureName, "data\\3d\\a.jpg");
    EXPECT_EQ(scene.cameraKeys[1].camera.angles.x, 0.5f);

    // A second load through the same loader replaces the scene's content.
    ASSERT_TRUE(loader.LoadFromMemory(scene, bytes.data(), bytes.size()));
    EXPECT_EQ(scene.objects.size(), 1u);
    EXPECT_EQ(scene.cameraKeys.size(), 2u);
}

TEST(SceneWriter, SaveAndParseFromDisk)
{
    const std::string path = testing::TempDir() + "velum_scene_roundtrip_" + std::to_string(getpid()) + ".o3d";
    std::string error;
    ASSERT_TRUE(Sample().Save(path, error)) << error;
    Scene scene;
    SceneLoader loader;
    EXPECT_TRUE(loader.Parse(scene, path.c_str())) << loader.errorText;
    EXPECT_EQ(scene.objects.at(0).faces.size(), 2u);
    std::remove(path.c_str());
    // The same scene and loader are used again after the file is gone, so the failure meets a
    // scene that already has content.
    EXPECT_FALSE(loader.Parse(scene, path.c_str()));
    EXPECT_EQ(std::string(loader.errorText), "Cannot open " + path);
    EXPECT_EQ(scene.objects.size(), 1u);  // a failed load keeps the scene
}

TEST(SceneWriter, RefusesTextsAndScenesBeyondTheLimits)
{
    std::vector<uint8_t> bytes;
    std::string error;
    SceneWriter longName("scene");
    // The name field takes 15 characters and this text has 17. The scene also lacks material 0, so
    // the check on the message shows that the long name is what gets reported.
    longName.AddObject("a name of sixteen", 0);
    EXPECT_FALSE(longName.Build(bytes, error));
    EXPECT_NE(error.find("Object name"), std::string::npos) << error;

    SceneWriter badIndex = Sample();
    // With four vertices the valid indices are 0 to 3, so 4 is the first one out of range.
    badIndex.scene.objects[0].faces[1].vertexIndex[1] = 4;
    EXPECT_FALSE(badIndex.Build(bytes, error));
    EXPECT_NE(error.find("uses vertex 4 of 4"), std::string::npos) << error;
}

// Each case breaks one limit of an otherwise valid scene; the loader must refuse it by name.
TEST(SceneLoader, RefusesScenesBeyondTheLimits)
{
    struct Case {
        const char* what;
        void (*breakIt)(Scene&);
        const char* message;
    } cases[] = {
        {"vertex index", [](Scene& s) { s.objects[0].faces[0].vertexIndex[2] = 4; }, "uses vertex 4 of 4"},
        {"texture index", [](Scene& s) { s.objects[0].faces[1].texCoordIndex[0] = 60000; },
         "uses texture coordinate 60000 of 4"},
        {"material index", [](Scene& s) { s.objects[0].materialIndex = 2; }, "uses material 2 of 2"},
        {"no materials",
         [](Scene& s) {
             // The list and its separate count are cleared together, because they have to agree on
             // the number of materials.
             s.materials.clear();
             s.materialCount = 0;
         },
         "uses material 1 of 0"},
        {"short morph key", [](Scene& s) { s.objects[0].morphKeys[1].vertices.pop_back(); }, "has 3 vertices for 4"},
        {"morph keys out of order", [](Scene& s) { s.objects[0].morphKeys[0].time = 5000; },
         "Morph key 1 of object 0 (wing) is earlier"},
        {"camera keys out of order",
         [](Scene& s) {
             s.cameraKeys[1].time = 0;
             s.cameraKeys[0].time = 1;
         },
         "Camera key 1 is earlier"},
    };
    for (const Case& c : cases) {
        SceneWriter w = Sample();
        c.breakIt(w.scene);
        // Serialize writes the scene without the checks that make Build refuse it, so the broken
        // data really reaches the loader.
        const std::vector<uint8_t> bytes = w.Serialize();
        Scene scene;
        SceneLoader loader;
        EXPECT_FALSE(loader.LoadFromMemory(scene, bytes.data(), bytes.size())) << c.what;
        EXPECT_NE(std::string(loader.errorText).find(c.message), std::string::npos)
            << c.what << ": " << loader.errorText;
        // A refusal found only after records were read must still leave the caller's scene empty,
        // not half filled.
        EXPECT_TRUE(scene.objects.empty()) << c.what;
    }
}

TEST(SceneLoader, RefusesEveryTruncationOfAValidFile)
{
    const std::vector<uint8_t> bytes = Sample().Serialize();
    Scene scene;
    SceneLoader loader;
    // Every proper prefix is tried, starting with zero bytes, so the cut falls inside each kind of
    // field and also between records.
    for (size_t size = 0; size < bytes.size(); ++size) {
        ASSERT_FALSE(loader.LoadFromMemory(scene, bytes.data(), size)) << size;
        EXPECT_NE(std::string(loader.errorText).find("Scene file"), std::string::npos) << size;
    }
    // The full file loads through the loader that has just failed on every prefix, so a failure
    // leaves nothing behind that disturbs the next load.
    EXPECT_TRUE(loader.LoadFromMemory(scene, bytes.data(), bytes.size())) << loader.errorText;
}

TEST(SceneLoader, RefusesCountsTheFileCannotHold)
{
    struct Case {
        size_t offset;  // where the count sits in the hand-made file
        uint32_t value;
        const char* message;
    };
    const Bytes good = HandMadeFile();
    // tag(4) name(5) count(2) material(4+6+7+13+2+4+4+4+1+4+4 = 53) -> camera key count at 64
    const size_t cameraCount = 4 + 5 + 2 + 53;
    // A camera key takes 56 bytes, 4 for the time and 13 floats of 4. With the 4-byte key count
    // that puts the object count at 64 + 4 + 56 = 124; the vertex count follows the object count
    // and the material index, at 132.
    const size_t objectCount = cameraCount + 4 + 56;
    const size_t vertexCount = objectCount + 4 + 4;
    // 0x7FFFFFFF is the largest camera key count that is still positive when read as signed. The
    // vertex count is different: 0xFFFFFFFF is refused as too many there, not taken for an empty
    // list.
    const Case cases[] = {
        {cameraCount, 0x7FFFFFFF, "camera keys cannot fit"},
        {objectCount, 1000000, "objects cannot fit"},
        {vertexCount, 0xFFFFFFFF, "vertices cannot fit"},
        {4 + 5, 0xFFFF, "materials cannot fit"},
    };
    for (const Case& c : cases) {
        Bytes f = good;
        // Offset 9 is the material count, the only 16-bit one. Writing four bytes there would also
        // overwrite half of the first material's type.
        for (int i = 0; i < (c.offset == 9 ? 2 : 4); ++i) f.b[c.offset + i] = uint8_t(c.value >> (8 * i));
        Scene scene;
        SceneLoader loader;
        EXPECT_FALSE(loader.LoadFromMemory(scene, f.b.data(), f.b.size())) << c.message;
        EXPECT_NE(std::string(loader.errorText).find(c.message), std::string::npos) << loader.errorText;
    }
}

TEST(SceneLoader, RefusesTextsLongerThanTheirFields)
{
    Bytes f;
    // 256 characters are one more than the scene name may have, so this tests the exact limit.
    f.Text("tag").Text(std::string(256, 'n').c_str());
    Scene scene;
    SceneLoader loader;
    EXPECT_FALSE(loader.LoadFromMemory(scene, f.b.data(), f.b.size()));
    EXPECT_NE(std::string(loader.errorText).find("scene name is longer than 255"), std::string::npos)
        << loader.errorText;

    SceneWriter w = Sample();
    // With all bytes of the field set there is no room for the closing zero, so the text in the
    // file can't fit back into 15 characters and a terminator.
    std::memset(w.scene.objects[0].name, 'x', sizeof w.scene.objects[0].name);  // no terminator
    const std::vector<uint8_t> bytes = w.Serialize();
    EXPECT_FALSE(loader.LoadFromMemory(scene, bytes.data(), bytes.size()));
    EXPECT_NE(std::string(loader.errorText).find("object name is longer than 15"), std::string::npos)
        << loader.errorText;
}

// Counts that the rest of the file could hold, over bytes that break the first record: memory is
// taken for the records read, never for what the count claims.
TEST(SceneLoader, MemoryFollowsTheRecordsReadNotTheirCount)
{
    constexpr size_t kFiller = 1 << 20;
    // The file is taken by value, so the filler goes into a copy and the case keeps its short
    // start.
    auto withFiller = [](Bytes f) {
        f.b.insert(f.b.end(), kFiller, 'x');  // no zero byte: the first text never ends
        return f;
    };
    auto sceneStart = [](uint16_t materials) {
        Bytes f;
        f.Text("tag").Text("claims").U16(materials);
        return f;
    };
    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    Bytes objects = sceneStart(0);
    // This claims 17476 objects, few enough for the filler to pass the count check. The first
    // object then takes its vertex count from the filler, 0x78787878, and fails there.
    objects.U32(0).U32(kFiller / 60);
    Bytes morphKeys = sceneStart(0);
    morphKeys.U32(0).U32(1).U32(0).U32(0).U32(0).U32(0);  // one object with no vertices, no faces
    // Nine zero floats stand between the faces and the object's name: the position, three values
    // in the middle, and the rotation.
    for (int i = 0; i < 9; ++i) morphKeys.F(0);
    // The claim is 80659 morph keys. The first one reads its time and then its vertex count out of
    // the filler, and that count is far too large for what remains.
    morphKeys.Text("o").U32(kFiller / 13);
    const Case cases[] = {
        {"materials", sceneStart(kFiller / 40), "ends early in a material's first text"},
        {"objects", objects, "vertices cannot fit"},
        {"morph keys", morphKeys, "morph key vertices cannot fit"},
    };
    for (const Case& c : cases) {
        // The megabyte of filler is built before the measurement starts, so the peak doesn't
        // include it.
        const Bytes file = withFiller(c.file);
        allocations::PeakSince peak;
        Scene scene;
        SceneLoader loader;
        EXPECT_FALSE(loader.LoadFromMemory(scene, file.b.data(), file.b.size())) << c.what;
        EXPECT_NE(std::string(loader.errorText).find(c.message), std::string::npos)
            << c.what << ": " << loader.errorText;
        // The limit is 16384 bytes, and each claimed count is higher (26214, 17476 and 80659), so
        // reserving even one byte per claimed record would exceed it.
        EXPECT_LT(peak.Bytes(), 16u << 10) << c.what;
    }
}

}  // namespace
