// WebBackend: frames and the setup window into the page's canvas, the page's events as window messages.
#include "platform/web/WebBackend.h"

#include "platform/web/PageCalls.h"

#include <cstdio>

namespace platform {

// Shows the program's frames and setup window through the page's calls, and turns the page's input
// into posted window messages. Frames and window pictures meet in one conversion from packed
// pixels to R, G, B, A bytes, whose buffers are members reused from call to call. A window's shape
// has to be set before the painting it should affect. Input also records the pointer's place,
// which later position queries return.
uint32_t WebBackend::Now()
{
    // The step through 64 bits lets a clock beyond 4294967295 ms wrap around; converting such a
    // double straight to 32 bits is undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(velum_page_now()));
}

void WebBackend::MessageBox(Handle, const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    velum_page_message(text, caption);
}

// The page has no desktop: the windows are placed at its canvas's top-left corner.
void WebBackend::DesktopSize(int32_t& width, int32_t& height)
{
    width = 0;
    height = 0;
}

bool WebBackend::WindowChanged(WindowState& window)
{
    // The page is called only on a change, and the stored state starts as windowed, so a first
    // windowed call does nothing.
    if (window.fullScreen != fullScreen) {
        fullScreen = window.fullScreen;
        velum_page_full_screen(fullScreen ? 1 : 0);
        // Input posts SetCursor only with a mouse move; this one reaches the window while the
        // pointer rests.
        if (fullScreen) Post({window.id, MessageKind::SetCursor, 0, 0});
    }
    return true;
}

bool WebBackend::ShowFrame(const WindowState&, const SurfaceState& back)
{
    SurfaceToRgb(back, rgb);
    Present(rgb.data(), back.width, back.height, nullptr);
    return true;
}

void WebBackend::PointerVisible(bool visible)
{
    velum_page_pointer_visible(visible ? 1 : 0);
}

void WebBackend::ShowStarted()
{
    velum_page_show_began();
}

bool WebBackend::ShapeWindow(Handle, const uint8_t* mask, int32_t width, int32_t height)
{
    // The mask is copied, so the caller's array is not needed afterwards. One shape is kept,
    // whichever window it was given for.
    shape.assign(mask, mask + static_cast<size_t>(width) * height);
    shapeWidth = width;
    shapeHeight = height;
    return true;
}

bool WebBackend::WindowCursor(Handle, const IconPixels& cursor, int32_t hotX, int32_t hotY)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(cursor.width) * cursor.height * 4);
    for (size_t i = 0, n = static_cast<size_t>(cursor.width) * cursor.height; i < n; ++i) {
        const uint32_t p = cursor.pixels[i];
        // Pixels are packed as 0xAARRGGBB: 0x80FF2010 becomes the bytes FF, 20, 10, 80.
        bytes[4 * i] = static_cast<uint8_t>(p >> 16);
        bytes[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        bytes[4 * i + 2] = static_cast<uint8_t>(p);
        bytes[4 * i + 3] = static_cast<uint8_t>(p >> 24);
    }
    velum_page_cursor(bytes.data(), cursor.width, cursor.height, hotX, hotY);
    return true;
}

bool WebBackend::PaintWindow(Handle, const uint32_t* pixels, int32_t width, int32_t height)
{
    // A shape of another size is ignored, which also keeps the mask's index in Present within its
    // bytes.
    const bool shaped = shapeWidth == width && shapeHeight == height;
    Present(pixels, width, height, shaped ? &shape : nullptr);
    return true;
}

// The pointer in page pixels of the window shown: the window does not move on the page.
bool WebBackend::PointerPosition(int32_t& x, int32_t& y)
{
    x = pointerX;
    y = pointerY;
    return true;
}

void WebBackend::Present(const uint32_t* pixels, int32_t width, int32_t height, const std::vector<uint8_t>* mask)
{
    const size_t count = static_cast<size_t>(width) * height;
    rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        rgba[4 * i] = static_cast<uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(p);
        // The pixel's own top byte is not used here, unlike in the cursor's conversion.
        rgba[4 * i + 3] = mask && !(*mask)[i] ? 0 : 255;  // outside the window's shape the page shows through
    }
    velum_page_present(rgba.data(), width, height);
}

void WebBackend::Input(PageInput input, int32_t code, int32_t x, int32_t y, bool alt)
{
    if (windows.empty()) return;
    // Input goes to the window with the last key, and is dropped when there is no window.
    const Handle window = windows.rbegin()->first;
    switch (input) {
    case PageInput::MouseMove:
    case PageInput::MouseDown:
    case PageInput::MouseUp: {
        pointerX = x;
        pointerY = y;
        // The button state changes before the message is built, so a press carries MouseLeft and a
        // release does not.
        if (input == PageInput::MouseDown) buttons |= MouseLeft;
        if (input == PageInput::MouseUp) buttons &= ~static_cast<uint32_t>(MouseLeft);
        const MessageKind kind = input == PageInput::MouseMove ? MessageKind::MouseMove
            : input == PageInput::MouseDown                    ? MessageKind::LButtonDown
                                                               : MessageKind::LButtonUp;
        if (kind == MessageKind::MouseMove) Post({window, MessageKind::SetCursor, 0, 0});
        Post({window, kind, buttons, PackPoint(x, y)});
        break;
    }
    case PageInput::KeyDown:
    case PageInput::KeyUp: {
        const Key key = code == KeyEscape || code == KeyReturn || code == KeySpace ? static_cast<Key>(code) : KeyOther;
        const MessageKind kind = input == PageInput::KeyDown ? (alt ? MessageKind::SysKeyDown : MessageKind::KeyDown)
                                                             : (alt ? MessageKind::SysKeyUp : MessageKind::KeyUp);
        Post({window, kind, key, 0});
        break;
    }
    }
}

WebBackend* CurrentWebBackend()
{
    // HasBackend is asked first because CurrentBackend returns a reference; the cast gives null
    // for a backend of another kind.
    return HasBackend() ? dynamic_cast<WebBackend*>(&CurrentBackend()) : nullptr;
}

}  // namespace platform
