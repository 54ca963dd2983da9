// Shared by the picture decoders: replacing an image's blocks only once the new ones exist.
#pragma once

#include <cstdint>
#include <memory>

class Image;

// Allocates width * height pixels and the row table; on success they replace the image's blocks and
// size (content undefined), on failure the image is left untouched and false is returned.
bool ReplacePixels(Image& image, int32_t width, int32_t height);

// The same with a pixel block already filled (width * height words): it becomes the image's, with a
// new row table; on failure the image is left untouched and false is returned.
bool AdoptPixels(Image& image, std::unique_ptr<uint32_t[]> pixels, int32_t width, int32_t height);

// The width and height a BMP or JPEG block declares, read from its header without decoding it; false when the
// block is neither or its header is cut short.
bool PictureSize(const uint8_t* data, uint32_t size, int32_t& width, int32_t& height);
