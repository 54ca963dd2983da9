// SceneLoader: reads a scene file (from memory, from disk or from the pack archive) into a Scene.
#pragma once

#include <cstddef>
#include <cstdint>

class Scene;

class SceneLoader {
public:
    // Reads the entry through a PackArchive opened on archivePath (a loose file first).
    // Defined in SceneArchive.cpp with the other archive-facing code.
    bool Load(Scene& scene, const char* archivePath, const char* entryPath);

    // Reads a scene file on disk.
    bool Parse(Scene& scene, const char* filePath);

    // Reads a scene file held in memory. On success the scene holds exactly the file's content
    // (whatever it held before is released); on failure the scene is left as it was and
    // errorText says why. Files that break the scene limits (indices beyond their arrays, short
    // morph keys, keys out of time order, over-long texts, counts the file cannot hold, a file
    // that ends early) are refused.
    bool LoadFromMemory(Scene& scene, const uint8_t* data, size_t size);

    char errorText[256] = {};
};
