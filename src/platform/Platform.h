// The operating-system services the show uses: window and message queue, display surfaces, clock, message boxes.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

class Backend;

using Handle = uint32_t;  // windows, display devices, clippers and surfaces; 0 means none

// The window messages the demo's window procedure handles.
enum class MessageKind : uint32_t {
    None,
    Destroy,      // the window is being destroyed
    Size,         // the client area changed size (or the window came back)
    Close,        // the viewer asked to close the window
    ActivateApp,  // wParam 1: the program got the activation, 0: it lost it
    SetCursor,    // the pointer moved over the window; return 1 when the procedure set the pointer
    KeyDown,      // wParam: a Key
    KeyUp,
    SysKeyDown,  // keys pressed or released while Alt is held
    SysKeyUp,
    Quit,         // the thread's quit request; never dispatched to a window
    MouseMove,    // wParam: MouseFlags of the buttons and keys held; lParam: client point (PackPoint)
    LButtonDown,  // the left button went down; wParam and lParam as for MouseMove
    LButtonUp,    // the left button came up
    Paint,        // the window's picture must be drawn again
};

enum Key : uint32_t { KeyOther = 0, KeyReturn = 0x0D, KeyEscape = 0x1B, KeySpace = 0x20 };

struct Message {
    Handle window = 0;
    MessageKind kind = MessageKind::None;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// `context` is the pointer the window was created with: the procedure's own state, handed back with every message.
using WindowProc = intptr_t (*)(void* context, Handle window, MessageKind kind, uintptr_t wParam, intptr_t lParam);

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Bit count and colour masks of a surface.
struct PixelFormat {
    int32_t bitCount = 0;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};

// A 32-bit picture (0xAARRGGBB words) handed to the window system, e.g. the window icon.
struct IconPixels {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

enum class CooperativeLevel { Normal, Exclusive };

enum class MemoryKind { Video, System };

// Chooses the backend every call below goes to; the previous one is destroyed.
void UseBackend(std::unique_ptr<Backend> backend);
void ReleaseBackend();      // closes what the backend opened (windows, the video system)
Backend& CurrentBackend();  // ends the program when none was chosen
bool HasBackend();

// Window and message queue.
Handle CreateAppWindow(const char* title, int32_t outerWidth, int32_t outerHeight, WindowProc proc, void* context,
                       const IconPixels* icon);
bool IsAppWindow(Handle window);  // false once it was destroyed
bool MoveAppWindow(Handle window, int32_t x, int32_t y, int32_t width, int32_t height);
void ShowAppWindow(Handle window, bool visible);
bool DestroyAppWindow(Handle window);  // sends Destroy to the procedure first
bool GetAppWindowRect(Handle window, Rect& rect);
bool GetClientScreenRect(Handle window, Rect& rect);
void GetDesktopSize(int32_t& width, int32_t& height);  // the full-screen client area
bool PostAppMessage(Handle window, MessageKind kind, uintptr_t wParam = 0, intptr_t lParam = 0);
void PostQuit();
bool PeekAppMessage(Message& message);  // takes the next message; false when none waits
intptr_t DispatchAppMessage(const Message& message);
intptr_t DefaultWindowProc(Handle window, MessageKind kind, uintptr_t wParam, intptr_t lParam);
void SetPointerVisible(bool visible);

// Display device and surfaces.
Handle CreateDisplayDevice();
bool QueryDisplayInterface(Handle device);
bool SetCooperativeLevel(Handle device, Handle window, CooperativeLevel level);
bool SetDisplayMode(Handle device, int32_t width, int32_t height, int32_t depth);
Handle CreateClipper(Handle device, Handle window);
Handle CreatePrimarySurface(Handle device, bool withBackBuffer);
bool AttachClipper(Handle surface, Handle clipper);
Handle GetBackBuffer(Handle primary);
Handle CreateOffscreenSurface(Handle device, int32_t width, int32_t height, MemoryKind memory);
PixelFormat GetSurfaceFormat(Handle surface);
bool IsSurfaceLost(Handle surface);
// Black over the whole surface; with `keep`, the pixels inside that rectangle are left as they
// are (the caller is about to overwrite every byte of them).
bool ClearSurface(Handle surface, const Rect* keep = nullptr);
bool LockSurface(Handle surface, uint8_t*& bits, int32_t& pitch);
void UnlockSurface(Handle surface);
bool FlipSurface(Handle primary);
bool StretchToWindow(Handle back, Handle primary, const Rect& clientOnScreen);
void ReleaseObject(Handle object);

// Clock, sleep and message boxes.
uint32_t GetTime();
void Sleep(uint32_t milliseconds);
void ShowMessageBox(Handle owner, const char* text, const char* caption);

// The signals that request the program's end: after InstallInterruptHandler, InterruptRequested turns true on any
// of them (SIGINT from Ctrl+C, SIGTERM, SIGHUP when the terminal goes, SIGQUIT, ...).
void InstallInterruptHandler();
bool InterruptRequested();
int InterruptSignal();  // the signal's number, 0 when none came
void ClearInterrupt();

// Tells the backend that start-up is over and the show's frames follow (capture counts frames from here).
void BeginShow();

}  // namespace platform
