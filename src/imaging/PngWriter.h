// PNG writer: pictures of 0x00RRGGBB words as 8-bit RGB PNG streams (captured frames, velum-pak decode).
#pragma once

#include <cstdint>
#include <cstdio>

enum class PngCompression { Default, Fast };

// Writes width * height pixels (0x00RRGGBB, the top byte ignored; rows top first) into the open `file`.
// False when the library fails; the caller decides what becomes of the file.
bool WritePng(FILE* file, const uint32_t* pixels, int32_t width, int32_t height,
              PngCompression compression = PngCompression::Default);
