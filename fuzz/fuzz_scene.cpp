// Fuzz target: a scene file from arbitrary bytes, loaded, animated and rendered into 320 x 200. Every
// corner of every clipped triangle must lie on the target.
#include <cstdlib>

#include "SceneFuzzRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (RunSceneBytes(data, size) == SceneRunResult::CornerOffTarget) std::abort();
    return 0;
}
