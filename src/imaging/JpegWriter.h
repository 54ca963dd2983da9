// JPEG writer: red-green-blue rows to a baseline JPEG, in memory or in a file, through libjpeg.
#pragma once

#include <cstdint>
#include <vector>

// rgb: width * height pixels of three bytes (red, green, blue), rows top first, encoded in memory as a
// baseline JPEG with the library's defaults at quality 1..100 (the library clamps). False when the
// library fails (the "JPEG Fatal Error" message is shown); jpeg is then empty.
bool EncodeJpeg(const uint8_t* rgb, int32_t width, int32_t height, int32_t quality, std::vector<uint8_t>& jpeg);

// rgb: width * height pixels of three bytes (red, green, blue), rows top first. Quality 1..100
// (the library clamps). 1 when the file was written; 0 otherwise, and no file is left behind.
int32_t WriteJpegFile(const char* path, const uint8_t* rgb, int32_t width, int32_t height, int32_t quality);
