// Fuzz target: Image::LoadBmp over the input bytes.
#include <cstddef>
#include <cstdint>

#include "ImageFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Image image(4, 3);
    image.LoadBmp(data, static_cast<uint32_t>(size));
    TouchEveryPixel(image);
    return 0;
}
