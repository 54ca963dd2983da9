// Shared helpers of the content tests.
#include "ContentFixtures.h"

#include <gtest/gtest.h>

// Looks up assets by name and draws them on demand. Both functions fill a static map on first use,
// and Drawn finds its producer through AssetsByName.
const std::map<std::string, Asset>& AssetsByName()
{
    static const std::map<std::string, Asset> byName = [] {
        std::map<std::string, Asset> m;
        for (const Asset& asset : ShowAssets()) m.emplace(asset.name, asset);
        return m;
    }();
    return byName;
}

const Image& Drawn(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<Image>> cache;
    auto found = cache.find(name);
    if (found != cache.end()) return *found->second;
    auto image = std::make_unique<Image>();
    const auto asset = AssetsByName().find(name);
    if (asset != AssetsByName().end()) {
        std::string error;
        EXPECT_TRUE(DrawAsset(asset->second, *image, error)) << error;
    } else {
        ADD_FAILURE() << "no asset " << name;
    }
    // Stored even after a failure, so later calls return the same image without reporting it
    // again.
    return *cache.emplace(name, std::move(image)).first->second;
}
