// SdlWindow: icon, visibility and rectangles of an SDL window, one way for both SDL backends.
#include "platform/SdlWindow.h"

namespace platform {

void SetSdlWindowIcon(SDL_Window* window, const WindowState& w)
{
    if (w.icon.empty()) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(w.icon.data()), w.iconWidth,
                                                           w.iconHeight, 32, w.iconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void ApplySdlVisibility(SDL_Window* window, bool wanted, bool& shown)
{
    if (wanted == shown) return;
    if (wanted)
        SDL_ShowWindow(window);
    else
        SDL_HideWindow(window);
    shown = wanted;
}

bool SameRect(const Rect& a, const Rect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace platform
