// Fuzz target: the screenshot writer and back. The input gives a picture's size and pixels; it is
// written as the show writes its screenshots (Image::SaveJpeg into a file) and loaded again: the
// file must load as a picture of the same size, and a picture of one colour must come back within a
// few levels of that colour.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ImageFuzzCheck.h"

namespace {

// One in-memory file per process, rewritten for every input.
const std::string& ScratchPath()
{
    static const std::string path = "/proc/self/fd/" + std::to_string(memfd_create("velum-fuzz-shot", 0));
    return path;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

void RoundTrip(Image& picture, bool oneColour)
{
    Require(picture.SaveJpeg(ScratchPath().c_str(), 255) == 1);
    const std::vector<uint8_t> bytes = ReadAll(ScratchPath());
    Image back(4, 3);
    Require(back.Load(bytes.data(), static_cast<uint32_t>(bytes.size())) == 1);
    Require(back.width == picture.width && back.height == picture.height);
    if (!oneColour) return;
    const uint32_t colour = picture.pixels[0];
    for (int32_t y = 0; y < back.height; ++y)
        for (int32_t x = 0; x < back.width; ++x) {
            const uint32_t got = back.pixels[back.RowOffset(y) + x];
            for (int shift = 0; shift <= 16; shift += 8) {
                const int difference = int((got >> shift) & 0xFF) - int((colour >> shift) & 0xFF);
                Require(difference >= -3 && difference <= 3);
            }
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImagingMessageHandler(IgnoreMessage);
    if (size < 5) return 0;
    const int32_t width = 1 + data[0] % 64, height = 1 + data[1] % 48;
    const uint32_t colour = (uint32_t{data[2]} << 16) | (uint32_t{data[3]} << 8) | data[4];
    Image picture(width, height);
    for (int32_t i = 0; i < width * height; ++i) picture.pixels[i] = colour;
    RoundTrip(picture, true);
    for (size_t i = 5, n = 0; i + 2 < size && n < size_t(width) * height; i += 3, ++n)
        picture.pixels[n] = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    RoundTrip(picture, false);
    return 0;
}
