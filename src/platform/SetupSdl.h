// SetupSdl: skinned pop-up windows through SDL2 (shaped, without a frame, with their own pointer and mouse).
#pragma once

#include "platform/Backend.h"

#include <memory>
#include <string>

namespace platform {

// Opens the video system for the setup window; null with `error` set when no display can be used.
std::unique_ptr<Backend> CreateSdlSetupBackend(std::string& error);

}  // namespace platform
