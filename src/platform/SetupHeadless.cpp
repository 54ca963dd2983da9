// HeadlessSetupBackend: records what a skinned window was given and feeds it scripted mouse input.
#include "platform/SetupHeadless.h"

namespace platform {

// The position is stored in screen coordinates and made relative to the window only on delivery,
// so the script holds even if the window moves in between.
void HeadlessSetupBackend::ScriptMouse(MessageKind kind, uint32_t flags, int32_t screenX, int32_t screenY)
{
    inputs.push_back({kind, flags, screenX, screenY, true});
}

void HeadlessSetupBackend::ScriptKey(Key key)
{
    // The false marks input without a position, so a key leaves the pointer where it was.
    inputs.push_back({MessageKind::KeyDown, key, 0, 0, false});
}

void HeadlessSetupBackend::PollEvents()
{
    // Input goes to the newest window. While there is none, it stays queued and the base class
    // does the polling.
    const Handle target = NewestWindow();
    if (inputs.empty() || !target) {
        HeadlessBackend::PollEvents();
        return;
    }
    // One input is delivered per poll, or all of them to the same target when allPendingAtOnce is
    // set.
    do {
        const Input input = inputs.front();
        inputs.erase(inputs.begin());
        intptr_t lParam = 0;
        if (input.mouse) {
            const Rect& r = FindWindow(target)->rect;
            // The pointer moves only now, so PointerPosition agrees with the latest delivered
            // message. Screen point 110, 70 in a window at 100, 50 is sent as 10, 20.
            pointerX = input.x;
            pointerY = input.y;
            lParam = PackPoint(input.x - r.left, input.y - r.top);
        }
        Post({target, input.kind, input.wParam, lParam});
    } while (allPendingAtOnce && !inputs.empty());
}

bool HeadlessSetupBackend::ShapeWindow(Handle window, const uint8_t* mask, int32_t width, int32_t height)
{
    if (!FindWindow(window)) return false;
    // The mask is copied, one byte per pixel, so the caller's buffer need not outlive the call.
    shape.assign(mask, mask + static_cast<size_t>(width) * height);
    shapeWidth = width;
    shapeHeight = height;
    return true;
}

bool HeadlessSetupBackend::WindowCursor(Handle window, const IconPixels& pixels, int32_t, int32_t)
{
    if (!FindWindow(window)) return false;
    cursor.assign(pixels.pixels, pixels.pixels + static_cast<size_t>(pixels.width) * pixels.height);
    cursorWidth = pixels.width;
    cursorHeight = pixels.height;
    return true;
}

bool HeadlessSetupBackend::PaintWindow(Handle window, const uint32_t* pixels, int32_t width, int32_t height)
{
    const WindowState* w = FindWindow(window);
    if (!w) return false;
    // The position is recorded at painting time, so a later move does not alter it.
    paintedX = w->rect.left;
    paintedY = w->rect.top;
    painted.assign(pixels, pixels + static_cast<size_t>(width) * height);
    paintedWidth = width;
    paintedHeight = height;
    ++paintCount;
    return true;
}

bool HeadlessSetupBackend::PointerPosition(int32_t& x, int32_t& y)
{
    x = pointerX;
    y = pointerY;
    return true;
}

}  // namespace platform
