// Shared by the scene fuzz target and the replay of its kept inputs: a scene loaded from bytes,
// textured, animated and rendered at a few times, with every clipped corner checked against the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine3d/RenderScene.h"
#include "engine3d/Scene.h"
#include "engine3d/SceneLoader.h"
#include "imaging/Image.h"

enum class SceneRunResult { NotLoaded, OnTarget, CornerOffTarget };

inline bool ClippedOnTarget(const Scene& scene, const Image& target)
{
    const float xmax = static_cast<float>(target.width - 1), ymax = static_cast<float>(target.height - 1);
    for (uint32_t i = 0; i < scene.clippedCount; ++i)
        for (const ClipCorner& corner : scene.clipped.items[i].corners)
            if (!(corner.sx >= 0.0f && corner.sx <= xmax && corner.sy >= 0.0f && corner.sy <= ymax)) return false;
    return true;
}

// Loads the bytes as a scene and renders it into 320 x 200 at five times; clippedSeen counts the
// clipped triangles over all of them.
inline SceneRunResult RunSceneBytes(const uint8_t* data, size_t size, uint32_t* clippedSeen = nullptr)
{
    Scene scene;
    SceneLoader loader;
    if (!loader.LoadFromMemory(scene, data, size)) return SceneRunResult::NotLoaded;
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
        if (clippedSeen) *clippedSeen += scene.clippedCount;
        if (!ClippedOnTarget(scene, target)) return SceneRunResult::CornerOffTarget;
    }
    return SceneRunResult::OnTarget;
}
