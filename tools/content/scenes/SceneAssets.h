// SceneAssets: the show's five scene files and the textures their materials name, made procedurally.
#pragma once

#include <vector>

#include "Assets.h"

// Appends the scene entries (bytes made by Asset::make) and their JPEG textures (Asset::draw).
void AppendSceneAssets(std::vector<Asset>& list);
