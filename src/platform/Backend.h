// Backend: the shared machinery of the platform services (windows, queue, surfaces) and the hooks a backend fills in.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace platform {

// A platform step that a backend may refuse (the headless backend injects such failures).
enum class Step {
    Window,
    Device,
    Interface,
    CooperativeLevel,
    DisplayMode,
    Clipper,
    Primary,
    AttachClipper,
    BackBuffer,
    OffscreenVideo,
    OffscreenSystem,
    Lock,
    Clear,
    Flip,
    Stretch
};

struct WindowState {
    Handle id = 0;
    std::string title;
    WindowProc proc = nullptr;
    void* context = nullptr;  // handed back to the procedure with every message
    Rect rect;                // outer rectangle in desktop coordinates
    bool visible = false;
    bool fullScreen = false;  // shown as a desktop-sized window with the picture scaled into it
    std::vector<uint32_t> icon;
    int32_t iconWidth = 0, iconHeight = 0;
};

struct SurfaceState {
    Handle id = 0;
    Handle device = 0;
    Handle backBuffer = 0;  // primary with a flipping back buffer
    Handle clipper = 0;
    bool primary = false;
    bool lost = false;
    bool locked = false;
    int32_t width = 0, height = 0, pitch = 0;
    PixelFormat format;
    std::vector<uint8_t> bits;
};

struct DeviceState {
    Handle id = 0;
    Handle window = 0;
    bool interfaceReady = false;
    bool exclusive = false;
    bool modeSet = false;
    int32_t modeWidth = 0, modeHeight = 0;
    PixelFormat modeFormat;
};

// The pixel format a display mode of that many bits per pixel has (15 is the 5-5-5 layout of 16 bits).
PixelFormat FormatForDepth(int32_t depth);

// Converts a surface's pixels to 0x00RRGGBB words, width * height of them; formats without a known layout give black.
void SurfaceToRgb(const SurfaceState& surface, std::vector<uint32_t>& out);

class Backend {
public:
    virtual ~Backend() = default;

    // Hooks.
    virtual uint32_t Now() = 0;
    virtual void Delay(uint32_t milliseconds) = 0;
    virtual void MessageBox(Handle owner, const char* text, const char* caption) = 0;
    virtual void PollEvents() { }
    virtual void DesktopSize(int32_t& width, int32_t& height);
    virtual PixelFormat DesktopFormat() { return FormatForDepth(32); }
    virtual bool ModeAvailable(int32_t width, int32_t height, int32_t depth);
    virtual bool StepFails(Step) { return false; }
    virtual bool WindowChanged(WindowState&) { return true; }  // created, moved, shown, switched
    virtual void WindowDestroyed(const WindowState&) { }
    virtual bool ShowFrame(const WindowState& window, const SurfaceState& back) = 0;
    virtual void PointerVisible(bool) { }
    virtual void ShowStarted() { }

    // Shared machinery behind the free functions of Platform.h.
    Handle CreateWindow(const char* title, int32_t width, int32_t height, WindowProc proc, void* context,
                        const IconPixels* icon);
    bool MoveWindow(Handle window, int32_t x, int32_t y, int32_t width, int32_t height);
    void ShowWindow(Handle window, bool visible);
    bool DestroyWindow(Handle window);
    WindowState* FindWindow(Handle window);
    void Post(const Message& message) { queue.push_back(message); }
    bool Peek(Message& message);
    intptr_t Dispatch(const Message& message);
    intptr_t DefaultProc(Handle window, MessageKind kind, uintptr_t wParam, intptr_t lParam);

    Handle CreateDevice();
    bool QueryInterface(Handle device);
    bool SetCooperativeLevel(Handle device, Handle window, CooperativeLevel level);
    bool SetDisplayMode(Handle device, int32_t width, int32_t height, int32_t depth);
    Handle CreateClipper(Handle device, Handle window);
    Handle CreatePrimary(Handle device, bool withBackBuffer);
    bool AttachClipper(Handle surface, Handle clipper);
    Handle BackBufferOf(Handle primary);
    Handle CreateOffscreen(Handle device, int32_t width, int32_t height, MemoryKind memory);
    SurfaceState* FindSurface(Handle surface);
    bool Clear(Handle surface, const Rect* keep = nullptr);
    bool Lock(Handle surface, uint8_t*& bits, int32_t& pitch);
    void Unlock(Handle surface);
    bool Flip(Handle primary);
    bool Stretch(Handle back, Handle primary);
    void Release(Handle object);

    // Marks every surface lost, as when another program takes the display.
    void LoseSurfaces();
    size_t WindowCount() const { return windows.size(); }
    size_t SurfaceCount() const { return surfaces.size(); }
    size_t DeviceCount() const { return devices.size(); }

protected:
    std::map<Handle, WindowState> windows;
    std::map<Handle, SurfaceState> surfaces;
    std::map<Handle, DeviceState> devices;
    std::map<Handle, Handle> clippers;  // clipper -> window
    std::deque<Message> queue;
    Handle nextHandle = 1;

private:
    Handle NewSurface(Handle device, int32_t width, int32_t height, const PixelFormat& format, bool primary);
    Handle WindowOfPrimary(const SurfaceState& primary);
};

}  // namespace platform
