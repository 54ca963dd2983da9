// SdlBackend: a real window through SDL2, the picture scaled into it with its aspect kept.
#pragma once

#include "platform/Backend.h"

#include <memory>
#include <string>

namespace platform {

// Opens the video system; null with `error` set when no display can be used.
std::unique_ptr<Backend> CreateSdlBackend(std::string& error);

}  // namespace platform
