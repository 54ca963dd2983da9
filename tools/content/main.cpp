// velum-content: draws every asset of the show from its own sources and writes datas.pak.
#include "Assets.h"
#include "Packing.h"
#include "TextSetter.h"

#include "imaging/Image.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: velum-content OUTPUT.pak        draw every asset and write the archive\n"
                 "       velum-content --preview FOLDER  draw every picture as a PPM file (and the texts)\n");
    return 2;
}

// Writes a picture as binary PPM, for looking at the drawings without the archive.
bool WritePpm(const std::string& path, const Image& image)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    for (int i = 0; i < image.width * image.height; ++i) {
        const uint32_t p = image.pixels[i];
        const unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        std::fwrite(rgb, 1, 3, file);
    }
    return std::fclose(file) == 0;
}

std::string FlatName(const std::string& entry)
{
    std::string flat = entry;
    for (char& c : flat)
        if (c == '\\' || c == '/')
            c = '_';
    return flat;
}

int Preview(const std::string& folder)
{
    mkdir(folder.c_str(), 0755);
    for (const Asset& asset : ShowAssets()) {
        std::string error;
        if (asset.IsPicture()) {
            Image image;
            if (!DrawAsset(asset, image, error) || !WritePpm(folder + "/" + FlatName(asset.name) + ".ppm", image)) {
                std::fprintf(stderr, "velum-content: %s\n", error.empty() ? asset.name.c_str() : error.c_str());
                return 1;
            }
            std::printf("%-44s %dx%d\n", asset.name.c_str(), image.width, image.height);
        } else {
            std::vector<uint8_t> data;
            if (!asset.make(data, error)) {
                std::fprintf(stderr, "velum-content: %s: %s\n", asset.name.c_str(), error.c_str());
                return 1;
            }
            FILE* file = std::fopen((folder + "/" + FlatName(asset.name)).c_str(), "wb");
            if (file) {
                std::fwrite(data.data(), 1, data.size(), file);
                std::fclose(file);
            }
            std::printf("%-44s %zu bytes\n", asset.name.c_str(), data.size());
        }
        std::fflush(stdout);
    }
    return 0;
}

// The folder the archive goes into must be writable before any asset is made.
bool CanWriteInto(const std::string& output, std::string& error)
{
    const size_t slash = output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : output.substr(0, slash));
    if (access(folder.c_str(), W_OK) != 0) {
        error = "cannot write into " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

int Build(const std::string& output)
{
    std::string writable;
    if (!CanWriteInto(output, writable)) {
        std::fprintf(stderr, "velum-content: %s\n", writable.c_str());
        return 1;
    }
    const std::vector<Asset> assets = ShowAssets();
    std::vector<ContentEntry> entries;
    entries.reserve(assets.size());
    int index = 0;
    for (const Asset& asset : assets) {
        ++index;
        ContentEntry entry{asset.name, {}};
        std::string error;
        if (!ProduceAsset(asset, entry.data, error)) {
            std::fprintf(stderr, "velum-content: %s: %s\n", asset.name.c_str(), error.c_str());
            return 1;
        }
        std::printf("[%2d/%2zu] %-44s %8zu bytes\n", index, assets.size(), asset.name.c_str(), entry.data.size());
        std::fflush(stdout);
        entries.push_back(std::move(entry));
    }
    std::string error;
    if (!WriteArchive(output, entries, error)) {
        std::fprintf(stderr, "velum-content: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    std::printf("velum-content: wrote %s with %zu entries\n", output.c_str(), entries.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool preview = argc == 3 && std::strcmp(argv[1], "--preview") == 0;
    if (!preview && (argc != 2 || argv[1][0] == '-'))
        return Usage();
    if (!TextSetter::Shared().Error().empty()) {
        std::fprintf(stderr, "velum-content: %s\n", TextSetter::Shared().Error().c_str());
        return 1;
    }
    return preview ? Preview(argv[2]) : Build(argv[1]);
}
