// Scenes kept in tests/data for the scene fuzz target (crashes a fuzzer found and hostile files made by
// hand), replayed as the target runs them: each loads or is refused, and renders with every clipped
// corner on the target.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../fuzz/SceneFuzzRun.h"
#include "storage/TestFiles.h"

namespace fs = std::filesystem;

namespace {

TEST(FuzzRegressionTest, KeptScenesRenderOnTheTarget)
{
    int replayed = 0;
    uint32_t clipped = 0;
    for (const auto& item : fs::directory_iterator(VELUM_TEST_DATA)) {
        const std::string name = item.path().filename().string();
        if (name.rfind("fuzz_scene-", 0) != 0) continue;
        const std::vector<uint8_t> bytes = testfiles::ReadBytes(item.path().string());
        EXPECT_NE(RunSceneBytes(bytes.data(), bytes.size(), &clipped), SceneRunResult::CornerOffTarget) << name;
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no kept scenes in " << VELUM_TEST_DATA;
    EXPECT_GT(clipped, 0u) << "no kept scene reaches the clipping";
}

}  // namespace
