// SetupWindow: what a skinned pop-up window needs beyond the show's window: a shape, its own pointer,
// a picture painted straight into it, the mouse and the pointer's place on the screen.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

namespace platform {

// The buttons and keys held during a mouse message (its wParam).
enum MouseFlags : uint32_t {
    MouseLeft = 0x01,
    MouseRight = 0x02,
    MouseShift = 0x04,
    MouseControl = 0x08,
    MouseMiddle = 0x10
};

// A client point in a mouse message's lParam: x in the low 16 bits, y in the next 16, both signed.
inline intptr_t PackPoint(int32_t x, int32_t y)
{
    return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
}
inline int32_t PointX(intptr_t lParam)
{
    return static_cast<int16_t>(lParam & 0xFFFF);
}
inline int32_t PointY(intptr_t lParam)
{
    return static_cast<int16_t>((lParam >> 16) & 0xFFFF);
}

// Implemented by backends that can show skinned windows; the functions below do nothing elsewhere.
class SetupWindowHooks {
public:
    virtual ~SetupWindowHooks() = default;
    // mask: width * height bytes, non-zero where the window is kept; the window loses its frame.
    virtual bool ShapeWindow(Handle window, const uint8_t* mask, int32_t width, int32_t height) = 0;
    virtual bool WindowCursor(Handle window, const IconPixels& cursor, int32_t hotX, int32_t hotY) = 0;
    // pixels: 0xAARRGGBB words, width * height of them, placed at the client area's top-left corner.
    virtual bool PaintWindow(Handle window, const uint32_t* pixels, int32_t width, int32_t height) = 0;
    virtual void CaptureMouse(Handle window, bool captured) = 0;
    virtual bool PointerPosition(int32_t& x, int32_t& y) = 0;
};

bool ShapeAppWindow(Handle window, const uint8_t* mask, int32_t width, int32_t height);
bool SetAppWindowCursor(Handle window, const IconPixels& cursor, int32_t hotX, int32_t hotY);
bool PaintAppWindow(Handle window, const uint32_t* pixels, int32_t width, int32_t height);
void CaptureAppMouse(Handle window, bool captured);
// The pointer's position on the desktop; false when the backend cannot tell.
bool GetPointerPosition(int32_t& x, int32_t& y);

}  // namespace platform
