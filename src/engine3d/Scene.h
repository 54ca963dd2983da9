// Scene: one 3D scene (materials, meshes, keys) with the working storage its renderer reuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/GrowArray.h"
#include "engine3d/SceneTypes.h"

class Scene {
public:
    // Animation: shapes, then camera, then world positions.
    void Animate(Camera& camera, uint32_t time);
    void MorphObjects(uint32_t time);
    void MoveCamera(Camera& camera, uint32_t time) const;
    void ApplyRotation();

    // Frees everything the scene owns; it must be loaded again before it is drawn.
    void Release();

    // True when every index, count and key order is within what animation and rendering rely on:
    // material indices below materialCount, face indices below their object's arrays, morph keys
    // holding at least the object's vertices, key times ascending. Otherwise a message says why.
    bool CheckLimits(char* message, size_t messageSize) const;

    uint16_t materialCount = 0;
    char name[258] = {};
    GrowArray<ClippedTriangle> clipped;  // this frame's clipped triangles; its errorText is the scene's message
    uint32_t clippedCount = 0;
    std::vector<CameraKey> cameraKeys;
    std::vector<SceneObject> objects;
    std::vector<Material> materials;  // materialCount entries
    std::vector<float> depthBuffer;   // RenderScene's 1/z buffer, kept so frames allocate nothing
};
