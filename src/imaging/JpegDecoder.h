// JPEG decoding from memory through libjpeg: the memory source, the fatal-error exit and the decoder.
#pragma once

#include <cstdint>
#include <memory>

struct jpeg_decompress_struct;
struct jpeg_common_struct;

// Larger pictures are refused before anything is allocated for their pixels.
constexpr int32_t kMaxPictureSide = 8192;

// Decodes to width * height pixels of red, green, blue bytes, rows top first; grey pictures come
// out with R = G = B. Null on failure; width and height stay 0 until the size is known.
std::unique_ptr<uint8_t[]> DecodeJpeg(const uint8_t* data, uint32_t size, int32_t& width, int32_t& height);

// Installs a source manager that hands the whole block to the decompressor at once; asking for
// more raises the library's "Empty input file" error.
void JpegMemorySource(jpeg_decompress_struct* cinfo, const uint8_t* data, uint32_t size);

// The error manager's exit: shows the message ("JPEG Fatal Error") and jumps back to the recovery
// point of the decode or encode in progress. Never returns.
[[noreturn]] void JpegFatalError(jpeg_common_struct* cinfo);
