// HeadlessSetupBackend: the headless backend with skinned windows and a scripted mouse, for tests.
#pragma once

#include "platform/HeadlessBackend.h"
#include "platform/SetupWindow.h"

#include <cstdint>
#include <vector>

namespace platform {

class HeadlessSetupBackend : public HeadlessBackend, public SetupWindowHooks {
public:
    // Mouse input in desktop coordinates, delivered to the newest window (as client points) one per poll, in order;
    // with allPendingAtOnce, every scripted input in one poll, as a desktop's event queue delivers what waits.
    void ScriptMouse(MessageKind kind, uint32_t flags, int32_t screenX, int32_t screenY);
    void ScriptKey(Key key);

    void PollEvents() override;
    bool ShapeWindow(Handle window, const uint8_t* mask, int32_t width, int32_t height) override;
    bool WindowCursor(Handle window, const IconPixels& cursor, int32_t hotX, int32_t hotY) override;
    bool PaintWindow(Handle window, const uint32_t* pixels, int32_t width, int32_t height) override;
    void CaptureMouse(Handle, bool captured) override { mouseCaptured = captured; }
    bool PointerPosition(int32_t& x, int32_t& y) override;

    std::vector<uint8_t> shape;  // the last shape given
    int32_t shapeWidth = 0, shapeHeight = 0;
    std::vector<uint32_t> cursor;
    int32_t cursorWidth = 0, cursorHeight = 0;
    std::vector<uint32_t> painted;  // the last picture painted
    int32_t paintedWidth = 0, paintedHeight = 0;
    uint32_t paintCount = 0;
    int32_t paintedX = 0, paintedY = 0;  // the window's place on the desktop when last painted
    bool allPendingAtOnce = false;
    bool mouseCaptured = false;
    int32_t pointerX = 0, pointerY = 0;  // where the last scripted mouse message happened

private:
    struct Input {
        MessageKind kind;
        uintptr_t wParam;
        int32_t x, y;
        bool mouse;
    };
    std::vector<Input> inputs;
};

}  // namespace platform
