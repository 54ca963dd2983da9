// SdlBackend: a real window through SDL2, the picture scaled into it by whole factors where they fit.
#pragma once

#include "platform/Backend.h"

#include <memory>
#include <string>

namespace platform {

// Where a picture of pictureWidth x pictureHeight goes in an output of outWidth x outHeight: scaled by the largest
// whole factor that fits, centred; when not even factor 1 fits, the largest rectangle of the picture's shape.
// The rest of the output is border.
Rect PictureRect(int32_t outWidth, int32_t outHeight, int32_t pictureWidth, int32_t pictureHeight);

// Opens the video system; null with `error` set when no display can be used. A window of the show's size opens
// `windowScale` times as large (1 to 8), or, with 0, at the largest whole scale that fits comfortably on the desktop.
std::unique_ptr<Backend> CreateSdlBackend(std::string& error, int32_t windowScale = 0);

}  // namespace platform
