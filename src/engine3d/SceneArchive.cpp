// Scene assets through the pack archive: SceneLoader::Load and the scene textures.
#include "engine3d/SceneArchive.h"

#include <cstdio>
#include <memory>

#include "engine3d/Scene.h"
#include "engine3d/SceneLoader.h"
#include "imaging/Image.h"
#include "storage/PackArchive.h"

bool SceneLoader::Load(Scene& scene, const char* archivePath, const char* entryPath)
{
    PackArchive archive;
    archive.Open(archivePath);  // a missing archive still lets loose files be read
    errorText[0] = '\0';
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> data = archive.ReadFile(entryPath, size);
    if (!data) {
        std::snprintf(errorText, sizeof errorText, "TPack2 error: %s", entryPath);
        archive.Close();
        return false;
    }
    const bool loaded = LoadFromMemory(scene, data.get(), size);
    archive.Close();
    return loaded;
}

namespace {

std::unique_ptr<Image> WhiteTexture()
{
    auto texture = std::make_unique<Image>(1, 1);
    texture->Clear(0x00FFFFFF);
    return texture;
}

}  // namespace

int LoadSceneTextures(Scene& scene, const char* archivePath)
{
    PackArchive archive;
    archive.Open(archivePath);
    for (Material& material : scene.materials) {
        material.texture = WhiteTexture();
        uint32_t size = 0;
        const std::unique_ptr<uint8_t[]> data = archive.ReadFile(material.textureName, size);
        if (data && !material.texture->LoadJpeg(data.get(), size))
            material.texture = WhiteTexture();  // a picture that does not decode counts as missing
    }
    archive.Close();
    return 1;
}
