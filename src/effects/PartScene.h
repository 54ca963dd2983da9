// Frame size and scene preparation shared by the 3D parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "engine3d/Scene.h"
#include "imaging/Image.h"

namespace effects {

constexpr int32_t kSceneFrameWidth = 320;
constexpr int32_t kSceneFrameHeight = 200;
constexpr float kSceneFocal = 512.0f;

// Sizes the scene's depth buffer for a 320x200 frame now, so that drawing the part allocates nothing.
// False when the memory cannot be had.
inline bool ReserveDepth(Scene& scene)
{
    const size_t pixelCount = static_cast<size_t>(kSceneFrameWidth) * kSceneFrameHeight;
    try {
        if (scene.depthBuffer.size() < pixelCount) scene.depthBuffer.resize(pixelCount);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Blackens the bottom row and the right column of a 320x200 frame.
inline void BlackenEdges(Image& target)
{
    target.FillRect(0, kSceneFrameHeight - 1, kSceneFrameWidth, kSceneFrameHeight, 0x000000);
    target.FillRect(kSceneFrameWidth - 1, 0, kSceneFrameWidth, kSceneFrameHeight, 0x000000);
}

// The low byte of an unsigned step, as a level for an image operation.
inline int32_t Level(uint32_t value)
{
    return static_cast<int32_t>(value & 0xFFu);
}

}  // namespace effects
