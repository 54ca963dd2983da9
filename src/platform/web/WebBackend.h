// WebBackend: the show in a page: windows drawn into the page's canvas, input from the page's events, the
// browser's clock; skinned windows for the setup dialog.
#pragma once

#include "platform/Backend.h"
#include "platform/SetupWindow.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// What the page hands over: mouse in client pixels of the window shown, keys by their code.
enum class PageInput : int32_t { MouseMove = 1, MouseDown = 2, MouseUp = 3, KeyDown = 4, KeyUp = 5 };

class WebBackend : public Backend, public SetupWindowHooks {
public:
    uint32_t Now() override;
    void Delay(uint32_t) override { }  // a page cannot wait: its clock moves between the browser's calls
    void MessageBox(Handle owner, const char* text, const char* caption) override;
    void DesktopSize(int32_t& width, int32_t& height) override;
    bool WindowChanged(WindowState& window) override;
    bool ShowFrame(const WindowState& window, const SurfaceState& back) override;
    void PointerVisible(bool visible) override;
    void ShowStarted() override;

    bool ShapeWindow(Handle window, const uint8_t* mask, int32_t width, int32_t height) override;
    bool WindowCursor(Handle window, const IconPixels& cursor, int32_t hotX, int32_t hotY) override;
    bool PaintWindow(Handle window, const uint32_t* pixels, int32_t width, int32_t height) override;
    void CaptureMouse(Handle, bool) override { }  // the page keeps the pointer's events while a button is held
    bool PointerPosition(int32_t& x, int32_t& y) override;

    // Turns the page's input into a message for the newest window. `alt`: the Alt key was held.
    void Input(PageInput input, int32_t code, int32_t x, int32_t y, bool alt);

private:
    void Present(const uint32_t* pixels, int32_t width, int32_t height, const std::vector<uint8_t>* shape);

    std::vector<uint8_t> shape;  // the skinned window's shape (non-zero: kept), empty when none
    int32_t shapeWidth = 0, shapeHeight = 0;
    std::vector<uint32_t> rgb;
    std::vector<uint8_t> rgba;
    int32_t pointerX = 0, pointerY = 0;
    uint32_t buttons = 0;
    bool fullScreen = false;
};

// The backend the page's input goes to (the current one when it is a WebBackend), or none.
WebBackend* CurrentWebBackend();

}  // namespace platform
