// JPEG writer: red-green-blue rows to a baseline JPEG file through libjpeg.
#pragma once

#include <cstdint>

// rgb: width * height pixels of three bytes (red, green, blue), rows top first. Quality 1..100
// (the library clamps). 1 when the file was written; 0 otherwise, and no file is left behind.
int32_t WriteJpegFile(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t quality);
