// Packing: pictures to JPEG bytes through the program's encoder, and the archive through its PackWriter.
#include "Packing.h"

#include "imaging/Image.h"
#include "imaging/ImagingMessages.h"
#include "imaging/JpegWriter.h"
#include "storage/PackWriter.h"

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
    // The program's own encoder: the same settings, and so the same bytes, as its screenshots. Its message
    // box becomes the error text here.
    std::string message;
    SetImagingMessageHandler([&message](const char* text, const char*) { message = text; });
    const bool encoded = EncodeJpeg(rgb.data(), image.width, image.height, quality, jpeg);
    SetImagingMessageHandler(nullptr);
    if (!encoded) error = "JPEG encoding failed: " + (message.empty() ? std::string("out of memory") : message);
    return encoded;
}

bool WriteArchive(const std::string& path, const std::vector<ContentEntry>& entries, std::string& error)
{
    std::vector<PackEntry> pack;
    pack.reserve(entries.size());
    for (const ContentEntry& entry : entries) pack.push_back(PackEntry{entry.name, entry.data});
    return WritePackArchive(path, pack, error);
}
