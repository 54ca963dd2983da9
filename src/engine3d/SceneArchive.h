// Scene assets through the pack archive: the scene textures (SceneLoader::Load is declared with the loader).
#pragma once

class Scene;

// Gives every material a texture: a white 1 x 1 image, replaced by the JPEG picture named by the
// material's textureName when the archive on archivePath (or a loose file) holds one that
// decodes. Always returns 1.
int LoadSceneTextures(Scene& scene, const char* archivePath);
