// Fuzz target: Image::LoadBmp over the input bytes.
#include <cstddef>
#include <cstdint>

#include "ImageFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetImagingMessageHandler(IgnoreMessage);
    Image image(4, 3);
    Pattern(image);
    CheckLoad(image, image.LoadBmp(data, static_cast<uint32_t>(size)));
    return 0;
}
