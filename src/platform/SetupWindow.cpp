// SetupWindow: the skinned-window services, passed on to a backend that has them.
#include "platform/SetupWindow.h"

#include "platform/Backend.h"

namespace platform {

namespace {

// Every call looks the current backend up afresh and is forwarded only if that backend also
// implements the hooks; otherwise it returns false or does nothing.
SetupWindowHooks* Hooks()
{
    // A cross-cast: Backend and SetupWindowHooks meet only in the concrete backend class, so
    // static_cast cannot do this.
    return HasBackend() ? dynamic_cast<SetupWindowHooks*>(&CurrentBackend()) : nullptr;
}

}  // namespace

bool ShapeAppWindow(Handle window, const uint8_t* mask, int32_t width, int32_t height)
{
    SetupWindowHooks* hooks = Hooks();
    // Sizes are tested before the call because the SDL hook converts width to size_t for its
    // buffer, where -1 would become enormous.
    return hooks && mask && width > 0 && height > 0 && hooks->ShapeWindow(window, mask, width, height);
}

bool SetAppWindowCursor(Handle window, const IconPixels& cursor, int32_t hotX, int32_t hotY)
{
    SetupWindowHooks* hooks = Hooks();
    return hooks && cursor.pixels && cursor.width > 0 && cursor.height > 0 &&
        hooks->WindowCursor(window, cursor, hotX, hotY);
}

bool PaintAppWindow(Handle window, const uint32_t* pixels, int32_t width, int32_t height)
{
    SetupWindowHooks* hooks = Hooks();
    return hooks && pixels && width > 0 && height > 0 && hooks->PaintWindow(window, pixels, width, height);
}

void CaptureAppMouse(Handle window, bool captured)
{
    if (SetupWindowHooks* hooks = Hooks()) hooks->CaptureMouse(window, captured);
}

bool GetPointerPosition(int32_t& x, int32_t& y)
{
    SetupWindowHooks* hooks = Hooks();
    // Without hooks x and y stay untouched, so use them only after true.
    return hooks && hooks->PointerPosition(x, y);
}

}  // namespace platform
