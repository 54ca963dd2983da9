// Fuzz target: a scene file from arbitrary bytes, loaded, animated and rendered into 320 x 200.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"
#include "engine3d/SceneLoader.h"
#include "imaging/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scene scene;
    SceneLoader loader;
    if (!loader.LoadFromMemory(scene, data, size)) return 0;
    // Every other material gets a small texture, so both the textured fill and the
    // material-without-texture path run.
    for (size_t m = 0; m < scene.materials.size(); m += 2) {
        auto texture = std::make_unique<Image>(5, 3);
        for (int i = 0; i < 15; ++i) texture->pixels[i] = 0x00102030u * uint32_t(i + 1);
        scene.materials[m].texture = std::move(texture);
    }
    Image target(320, 200);
    target.Clear(0);
    Camera camera = {};
    camera.position = {0, 0, -280};
    const uint32_t times[] = {0, 500, 1000, 2500, 0xFFFFFFFFu};
    for (uint32_t t : times) {
        scene.Animate(camera, t);
        RenderScene(camera, scene, target, 512.0f);
    }
    return 0;
}
