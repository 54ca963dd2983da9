// SdlWindow: what both SDL backends do alike to the SDL window behind one of our windows.
#pragma once

#include "platform/Backend.h"

#include <SDL.h>

namespace platform {

// The window's icon, when it has one.
void SetSdlWindowIcon(SDL_Window* window, const WindowState& w);

// Shows or hides the SDL window when `wanted` differs from what `shown` says it is; `shown` follows.
void ApplySdlVisibility(SDL_Window* window, bool wanted, bool& shown);

bool SameRect(const Rect& a, const Rect& b);

// The SDL window kept for `id` in `windows` is closed (`close`) and forgotten; nothing when there is none.
template <typename Windows, typename CloseFn>
void ForgetSdlWindow(Windows& windows, Handle id, CloseFn close)
{
    auto it = windows.find(id);
    if (it == windows.end()) return;
    close(it->second);
    windows.erase(it);
}

}  // namespace platform
