// Scenes and their textures read through the pack archive.
#include "engine3d/SceneArchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <sys/stat.h>

#include "engine3d/SceneLoader.h"
#include "engine3d/SceneWriter.h"
#include "storage/PackWriter.h"
#include "storage/TestFiles.h"

namespace {

std::vector<uint8_t> JpegBytes(int width, int height, uint32_t colour)
{
    // SaveJpeg writes to a path, so the bytes take a detour through a temporary file that is
    // removed again before returning.
    const std::string path = testing::TempDir() + "velum_scene_texture_" + std::to_string(getpid()) + ".jpg";
    Image picture(width, height);
    picture.Clear(colour);
    EXPECT_TRUE(picture.SaveJpeg(path.c_str(), 95)) << picture.errorText;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// Every test gets its own archive with a scene of four materials, one for each outcome of texture
// loading: a good picture, a name with no entry, an entry that can't be decoded, and no name.
class SceneArchive : public testing::Test {
protected:
    void SetUp() override
    {
        SceneWriter w("archived");
        w.AddMaterial(MaterialType::Textured, 0, "data\\3d\\test\\wood.jpg");
        w.AddMaterial(MaterialType::Textured, 0, "data\\3d\\test\\missing.jpg");
        w.AddMaterial(MaterialType::Textured, 0, "data\\3d\\test\\broken.jpg");
        w.AddMaterial(MaterialType::Wire, 0);
        std::vector<uint8_t> scene;
        std::string error;
        ASSERT_TRUE(w.Build(scene, error)) << error;
        // Entry names must match the materials' texture names, backslashes included. No entry is
        // packed for missing.jpg, which is what makes that material's lookup fail.
        const std::vector<PackEntry> entries = {
            {"data\\3d\\test\\scene.o3d", scene},
            {"data\\3d\\test\\wood.jpg", JpegBytes(16, 8, 0x00808080)},
            {"data\\3d\\test\\broken.jpg", {0xFF, 0xD8, 0xFF, 0x00, 0x12}},
        };
        ASSERT_TRUE(WritePackArchive(archive, entries, error)) << error;
    }
    // The result is ignored because a test may have moved the archive away already.
    void TearDown() override { std::remove(archive.c_str()); }

    // Named after the process: the tests of this file run side by side, and so may other test runs.
    std::string archive = testing::TempDir() + "velum_scene_archive_" + std::to_string(getpid()) + ".pak";
};

TEST_F(SceneArchive, LoadsTheSceneAndItsTextures)
{
    Scene scene;
    SceneLoader loader;
    ASSERT_TRUE(loader.Load(scene, archive.c_str(), "data\\3d\\test\\scene.o3d")) << loader.errorText;
    ASSERT_EQ(scene.materialCount, 4);
    EXPECT_EQ(scene.materials[0].texture, nullptr);
    EXPECT_EQ(LoadSceneTextures(scene, archive.c_str()), 1);

    const Image& wood = *scene.materials[0].texture;
    EXPECT_EQ(wood.width, 16);
    EXPECT_EQ(wood.height, 8);
    // JPEG is lossy, so the grey of 128 may come back as anything from 125 to 131.
    EXPECT_NEAR(double(wood.pixels[0] & 0xFF), 0x80, 3);
    for (int m = 1; m < 4; ++m) {  // missing, undecodable, no name: white 1 x 1
        const Image& t = *scene.materials[m].texture;
        EXPECT_EQ(t.width, 1) << m;
        EXPECT_EQ(t.height, 1) << m;
        EXPECT_EQ(t.pixels[0], 0x00FFFFFFu) << m;
    }
}

TEST_F(SceneArchive, MissingEntryNamesItself)
{
    Scene scene;
    SceneLoader loader;
    EXPECT_FALSE(loader.Load(scene, archive.c_str(), "data\\3d\\test\\none.o3d"));
    EXPECT_STREQ(loader.errorText, "TPack2 error: data\\3d\\test\\none.o3d");
    // Even when the archive itself is absent, the message names the requested entry and not the
    // archive.
    EXPECT_FALSE(loader.Load(scene, (archive + ".absent").c_str(), "data\\3d\\test\\scene.o3d"));
    EXPECT_STREQ(loader.errorText, "TPack2 error: data\\3d\\test\\scene.o3d");
    EXPECT_TRUE(scene.materials.empty());
}

// The show only reads the archive: a write-protected one loads for a user who may not write it.
TEST_F(SceneArchive, WriteProtectedArchiveLoadsForANormalUser)
{
    testfiles::TempDir dir;
    const std::string path = dir / "datas.pak";
    // The archive moves into a directory of its own, so the modes set next touch nothing else:
    // 0755 lets other users enter without writing, and 0444 makes the file read-only for everyone.
    ASSERT_EQ(std::rename(archive.c_str(), path.c_str()), 0);
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The result tells the failures apart: 1 means the scene didn't load, 2 that the texture isn't
    // the packed 16-pixel-wide one, as with the 1 x 1 white replacement.
    const int result = testfiles::AsNormalUser([&] {
        Scene scene;
        SceneLoader loader;
        if (!loader.Load(scene, path.c_str(), "data\\3d\\test\\scene.o3d")) return 1;
        LoadSceneTextures(scene, path.c_str());
        return scene.materials[0].texture->width == 16 ? 0 : 2;  // the texture came out of the archive too
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
