// SceneWriter: builds a scene in memory and writes it in the scene file format the loader reads.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/Scene.h"

// Typical use (a content tool):
//   SceneWriter writer("cube");
//   uint32_t m = writer.AddMaterial(MaterialType::Textured, 0xFFFFFF, "data\\3d\\cube.jpg");
//   uint32_t o = writer.AddObject("box", m);
//   writer.AddVertex(o, {-1, -1, 0}); ...  writer.AddTexCoord(o, 0, 1); ...
//   writer.AddFace(o, {0, 1, 2}, {0, 1, 2});
//   writer.AddMorphKey(o, 0, shapeA); writer.AddMorphKey(o, 1000, shapeB);
//   writer.AddCameraKey(0, {0, 0, -280}, {0, 0, 0}); ...
//   std::vector<uint8_t> bytes; std::string error;
//   if (!writer.Build(bytes, error)) ...   // or writer.Save(path, error)
// Add* return the index of what they added. Nothing is checked while adding, so tests can
// write files that break the scene limits through Serialize; Build and Save refuse them.
class SceneWriter {
public:
    explicit SceneWriter(const std::string& sceneName, const std::string& tag = "VELUM-O3D");

    // type is a MaterialType value (any other value is written as it is).
    uint32_t AddMaterial(uint32_t type, uint32_t colour, const std::string& textureName = "",
                         uint32_t cullBackFaces = 0);
    uint32_t AddMaterial(MaterialType type, uint32_t colour, const std::string& textureName = "",
                         uint32_t cullBackFaces = 0);
    uint32_t AddObject(const std::string& name, uint32_t materialIndex, Vec3 position = {0, 0, 0},
                       Vec3 rotation = {0, 0, 0});
    uint32_t AddVertex(uint32_t object, Vec3 local);  // crossTerm is computed
    uint32_t AddTexCoord(uint32_t object, float u, float v);
    uint32_t AddFace(uint32_t object, std::array<uint16_t, 3> vertexIndex, std::array<uint16_t, 3> texCoordIndex,
                     std::array<uint32_t, 3> edgeFlags = {0, 0, 0});
    // A shape key: one local position per vertex of the object, in vertex order.
    uint32_t AddMorphKey(uint32_t object, uint32_t time, const std::vector<Vec3>& shape);
    uint32_t AddCameraKey(uint32_t time, Vec3 position, Vec3 angles);

    // The file bytes of the scene as it stands, limits or not.
    std::vector<uint8_t> Serialize() const;
    // The file bytes, when every text fits its field and the scene is within its limits.
    bool Build(std::vector<uint8_t>& bytes, std::string& error) const;
    bool Save(const std::string& path, std::string& error) const;

    Scene scene;            // what is written; may also be filled or changed directly
    std::string tag;        // the file's first text, ignored by the loader
    std::string textError;  // first text that did not fit its field while adding
};

// The file bytes of any scene (the tag first).
std::vector<uint8_t> SerializeScene(const Scene& scene, const std::string& tag);
