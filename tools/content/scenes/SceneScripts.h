// SceneScripts: the generators of the individual scenes and the entry helpers they share.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Assets.h"

class Image;

namespace scenes {

// An archive entry whose bytes a scene generator makes.
Asset SceneEntry(std::string name, std::function<bool(std::vector<uint8_t>&, std::string&)> make);
// A JPEG texture entry of the given size.
Asset TextureEntry(std::string name, int width, int height, std::function<void(Image&)> draw);

void AddFlowerScenes(std::vector<Asset>& list);  // fleur.o3d and fleur_fin.o3d with their textures
void AddFalconScene(std::vector<Asset>& list);   // faucon.o3d with its textures
void AddCityScene(std::vector<Asset>& list);     // cite.o3d with its textures
void AddLogoScene(std::vector<Asset>& list);     // logo.dat (its texture is the logo picture)

}  // namespace scenes
