// Assets: the list of everything the show's archive holds, each entry with the producer that makes it.
#pragma once

#include "manifest/ShowManifest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Image;

struct Asset {
    std::string name;                  // archive entry, folders separated by backslashes
    int width = 0, height = 0;         // pictures: the size the show relies on
    int quality = 92;                  // pictures: JPEG quality
    std::function<void(Image&)> draw;  // pictures: drawn, then encoded as JPEG
    // Other files (texts, the soundtrack, scenes): the bytes themselves; false with a message on failure.
    std::function<bool(std::vector<uint8_t>& data, std::string& error)> make;

    bool IsPicture() const { return bool(draw); }
};

// The soundtrack's entry, composed by the synthesizer of tools/content/music/.
constexpr const char* kSoundtrackEntry = manifest::EntryOf(manifest::Asset::Soundtrack).name;

// Every entry of the show's archive, in the manifest's order.
std::vector<Asset> ShowAssets();

// Runs a picture's producer and checks the size it drew.
bool DrawAsset(const Asset& asset, Image& image, std::string& error);
// Runs an entry's producer: the encoded picture or the file's bytes.
bool ProduceAsset(const Asset& asset, std::vector<uint8_t>& data, std::string& error);
