// PNG output of velum-pak decode.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes width * height pixels of red, green, blue bytes (rows top first) as an 8-bit RGB PNG.
bool WritePng(FILE* file, const uint8_t* rgb, int32_t width, int32_t height);
