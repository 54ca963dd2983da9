// Scene: release of everything a scene owns, and the check of its limits.
#include "engine3d/Scene.h"

#include <cstdio>

void Scene::Release()
{
    // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
    // capacity.
    std::vector<Material>().swap(materials);  // destroys every texture
    materialCount = 0;
    // The growth step and size limit survive, so the array can grow again without a new Prepare.
    // The count must drop with the storage, since DrawClipped reads that many records.
    clipped.Free();
    clippedCount = 0;
    std::vector<CameraKey>().swap(cameraKeys);
    std::vector<SceneObject>().swap(objects);
    std::vector<float>().swap(depthBuffer);
}

namespace {

template <typename Key>
bool KeysAscend(const std::vector<Key>& keys, size_t& bad)
{
    // Equal times pass, and so do lists of no or one key. Times 0, 40, 40, 30 set bad to 3, the
    // later key of the failing pair.
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time < keys[i - 1].time) {
            bad = i;
            return false;
        }
    return true;
}

}  // namespace

bool Scene::CheckLimits(char* message, size_t messageSize) const
{
    size_t bad = 0;
    // Checked first because the objects below are compared with materialCount; equality makes that
    // bound hold for the vector as well.
    if (materials.size() != materialCount) {
        std::snprintf(message, messageSize, "Scene holds %zu materials for a count of %u", materials.size(),
                      unsigned(materialCount));
        return false;
    }
    if (!KeysAscend(cameraKeys, bad)) {
        std::snprintf(message, messageSize, "Camera key %zu is earlier than the key before it", bad);
        return false;
    }
    // The first failure ends the check, so the message describes one fault; on success it is left
    // untouched.
    for (size_t o = 0; o < objects.size(); ++o) {
        const SceneObject& object = objects[o];
        if (object.materialIndex >= materialCount) {
            std::snprintf(message, messageSize, "Object %zu (%s) uses material %u of %u", o, object.name,
                          unsigned(object.materialIndex), unsigned(materialCount));
            return false;
        }
        for (size_t f = 0; f < object.faces.size(); ++f) {
            const Face& face = object.faces[f];
            for (int k = 0; k < 3; ++k) {
                // An object without vertices passes only if it has no faces either.
                if (face.vertexIndex[k] >= object.vertices.size()) {
                    std::snprintf(message, messageSize, "Face %zu of object %zu (%s) uses vertex %u of %zu", f, o,
                                  object.name, unsigned(face.vertexIndex[k]), object.vertices.size());
                    return false;
                }
                // Required whatever the material type, so even a wireframe object needs texture
                // coordinates for its faces.
                if (face.texCoordIndex[k] >= object.texCoords.size()) {
                    std::snprintf(message, messageSize, "Face %zu of object %zu (%s) uses texture coordinate %u of %zu",
                                  f, o, object.name, unsigned(face.texCoordIndex[k]), object.texCoords.size());
                    return false;
                }
            }
        }
        for (size_t m = 0; m < object.morphKeys.size(); ++m)
            if (object.morphKeys[m].vertices.size() < object.vertices.size()) {
                std::snprintf(message, messageSize, "Morph key %zu of object %zu (%s) has %zu vertices for %zu", m, o,
                              object.name, object.morphKeys[m].vertices.size(), object.vertices.size());
                return false;
            }
        if (!KeysAscend(object.morphKeys, bad)) {
            std::snprintf(message, messageSize, "Morph key %zu of object %zu (%s) is earlier than the key before it",
                          bad, o, object.name);
            return false;
        }
    }
    return true;
}
