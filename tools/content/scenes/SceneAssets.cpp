// SceneAssets: the scene entries of the show's archive and the textures they name.
#include "SceneAssets.h"

#include "SceneScripts.h"

namespace scenes {

// Wraps a generator as an archive entry whose errors say which entry failed. An error "x" from an
// entry named "logo" comes out as "logo: x".
Asset SceneEntry(std::string name, std::function<bool(std::vector<uint8_t>&, std::string&)> make)
{
    Asset asset;
    asset.name = std::move(name);
    // The closure owns its name and generator because it outlives this call. It copies asset.name
    // since the parameter has already been moved from.
    asset.make = [name = asset.name, make = std::move(make)](std::vector<uint8_t>& data, std::string& error) {
        if (make(data, error)) return true;
        error = name + ": " + error;
        return false;
    };
    return asset;
}

Asset TextureEntry(std::string name, int width, int height, std::function<void(Image&)> draw)
{
    Asset asset;
    asset.name = std::move(name);
    asset.width = width;
    asset.height = height;
    asset.quality = 90;
    asset.draw = std::move(draw);
    return asset;
}

}  // namespace scenes

// Entries are appended in this call order, after whatever list already holds.
void AppendSceneAssets(std::vector<Asset>& list)
{
    scenes::AddFlowerScenes(list);
    scenes::AddLogoScene(list);
    scenes::AddFalconScene(list);
    scenes::AddCityScene(list);
}
