// Packing: the seam where pictures become JPEG bytes and the entries become the archive file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Image;

struct ContentEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// Encodes the picture as a baseline JPEG of the given quality.
bool EncodePicture(const Image& image, int quality, std::vector<uint8_t>& jpeg, std::string& error);
// Writes the archive; a failed write leaves no file behind.
bool WriteArchive(const std::string& path, const std::vector<ContentEntry>& entries, std::string& error);
