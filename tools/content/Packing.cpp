// Packing: JPEG encoding through the program's own writer, and the archive through its PackWriter.
#include "Packing.h"

#include "imaging/Image.h"
#include "imaging/JpegWriter.h"
#include "storage/PackWriter.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// A temporary file that is removed on every way out.
class TemporaryFile {
public:
    TemporaryFile()
    {
        char pattern[] = "/tmp/velum-contentXXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) {
            close(fd);
            path = pattern;
        }
    }
    ~TemporaryFile()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    std::string path;
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    data.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.insert(data.end(), buffer, buffer + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

}  // namespace

bool EncodePicture(const Image& image, int quality, std::vector<uint8_t>& jpeg, std::string& error)
{
    if (!image.IsUsable()) {
        error = "no picture to encode";
        return false;
    }
    const size_t count = size_t(image.width) * size_t(image.height);
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = image.pixels[i];
        rgb[i * 3] = uint8_t(p >> 16);
        rgb[i * 3 + 1] = uint8_t(p >> 8);
        rgb[i * 3 + 2] = uint8_t(p);
    }
    TemporaryFile file;
    if (file.path.empty()) {
        error = "cannot create a temporary file for the JPEG encoder";
        return false;
    }
    if (!WriteJpegFile(file.path.c_str(), rgb.data(), image.width, image.height, quality) ||
        !ReadWholeFile(file.path, jpeg)) {
        error = "JPEG encoding failed";
        return false;
    }
    return true;
}

bool WriteArchive(const std::string& path, const std::vector<ContentEntry>& entries, std::string& error)
{
    std::vector<PackEntry> pack;
    pack.reserve(entries.size());
    for (const ContentEntry& entry : entries)
        pack.push_back(PackEntry{entry.name, entry.data});
    return WritePackArchive(path, pack, error);
}
