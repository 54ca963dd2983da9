// Platform services: each call goes to the backend chosen at start.
#include "platform/Platform.h"

#include "platform/Backend.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int signal)
{
    interrupted = signal;
}

// The backend in use. One still held when the process ends is left to the system: the hosts release
// theirs before they return, so it is only still held when something inside a library ended the process
// (Xlib does when the connection to the display is lost), and closing windows then would wait forever
// for a display that is gone.
struct BackendSlot {
    std::unique_ptr<Backend> backend;
    ~BackendSlot() { (void)backend.release(); }
};

std::unique_ptr<Backend>& Slot()
{
    static BackendSlot slot;
    return slot.backend;
}
}  // namespace

void UseBackend(std::unique_ptr<Backend> backend)
{
    Slot() = std::move(backend);
}

void ReleaseBackend()
{
    Slot().reset();
}

bool HasBackend()
{
    return Slot() != nullptr;
}

// A call before any backend was chosen is a fault of the program, never a silent headless run.
Backend& CurrentBackend()
{
    if (!Slot()) {
        std::fputs("velum: a platform service was used before a backend was chosen\n", stderr);
        std::abort();
    }
    return *Slot();
}

Handle CreateAppWindow(const char* title, int32_t outerWidth, int32_t outerHeight, WindowProc proc, void* context,
                       const IconPixels* icon)
{
    return CurrentBackend().CreateWindow(title, outerWidth, outerHeight, proc, context, icon);
}
bool IsAppWindow(Handle window)
{
    return CurrentBackend().FindWindow(window) != nullptr;
}
bool MoveAppWindow(Handle window, int32_t x, int32_t y, int32_t width, int32_t height)
{
    return CurrentBackend().MoveWindow(window, x, y, width, height);
}
void ShowAppWindow(Handle window, bool visible)
{
    CurrentBackend().ShowWindow(window, visible);
}
bool DestroyAppWindow(Handle window)
{
    return CurrentBackend().DestroyWindow(window);
}

bool GetAppWindowRect(Handle window, Rect& rect)
{
    const WindowState* w = CurrentBackend().FindWindow(window);
    if (!w) return false;
    rect = w->rect;
    return true;
}

bool GetClientScreenRect(Handle window, Rect& rect)
{
    const WindowState* w = CurrentBackend().FindWindow(window);
    if (!w) return false;
    if (w->fullScreen) {
        int32_t width, height;
        CurrentBackend().DesktopSize(width, height);
        rect = {0, 0, width, height};
    } else {
        rect = w->rect;
    }
    return true;
}

void GetDesktopSize(int32_t& width, int32_t& height)
{
    CurrentBackend().DesktopSize(width, height);
}

bool PostAppMessage(Handle window, MessageKind kind, uintptr_t wParam, intptr_t lParam)
{
    if (!CurrentBackend().FindWindow(window)) return false;
    CurrentBackend().Post({window, kind, wParam, lParam});
    return true;
}

void PostQuit()
{
    CurrentBackend().Post({0, MessageKind::Quit, 0, 0});
}
bool PeekAppMessage(Message& message)
{
    return CurrentBackend().Peek(message);
}
intptr_t DispatchAppMessage(const Message& message)
{
    return CurrentBackend().Dispatch(message);
}
intptr_t DefaultWindowProc(Handle window, MessageKind kind, uintptr_t wParam, intptr_t lParam)
{
    return CurrentBackend().DefaultProc(window, kind, wParam, lParam);
}
void SetPointerVisible(bool visible)
{
    CurrentBackend().PointerVisible(visible);
}

Handle CreateDisplayDevice()
{
    return CurrentBackend().CreateDevice();
}
bool QueryDisplayInterface(Handle device)
{
    return CurrentBackend().QueryInterface(device);
}
bool SetCooperativeLevel(Handle device, Handle window, CooperativeLevel level)
{
    return CurrentBackend().SetCooperativeLevel(device, window, level);
}
bool SetDisplayMode(Handle device, int32_t width, int32_t height, int32_t depth)
{
    return CurrentBackend().SetDisplayMode(device, width, height, depth);
}
Handle CreateClipper(Handle device, Handle window)
{
    return CurrentBackend().CreateClipper(device, window);
}
Handle CreatePrimarySurface(Handle device, bool withBackBuffer)
{
    return CurrentBackend().CreatePrimary(device, withBackBuffer);
}
bool AttachClipper(Handle surface, Handle clipper)
{
    return CurrentBackend().AttachClipper(surface, clipper);
}
Handle GetBackBuffer(Handle primary)
{
    return CurrentBackend().BackBufferOf(primary);
}
Handle CreateOffscreenSurface(Handle device, int32_t width, int32_t height, MemoryKind memory)
{
    return CurrentBackend().CreateOffscreen(device, width, height, memory);
}
PixelFormat GetSurfaceFormat(Handle surface)
{
    const SurfaceState* s = CurrentBackend().FindSurface(surface);
    return s ? s->format : PixelFormat{};
}
bool IsSurfaceLost(Handle surface)
{
    const SurfaceState* s = CurrentBackend().FindSurface(surface);
    return !s || s->lost;
}
bool ClearSurface(Handle surface, const Rect* keep)
{
    return CurrentBackend().Clear(surface, keep);
}
bool LockSurface(Handle surface, uint8_t*& bits, int32_t& pitch)
{
    return CurrentBackend().Lock(surface, bits, pitch);
}
void UnlockSurface(Handle surface)
{
    CurrentBackend().Unlock(surface);
}
bool FlipSurface(Handle primary)
{
    return CurrentBackend().Flip(primary);
}
bool StretchToWindow(Handle back, Handle primary, const Rect&)
{
    return CurrentBackend().Stretch(back, primary);
}
void ReleaseObject(Handle object)
{
    CurrentBackend().Release(object);
}

uint32_t GetTime()
{
    return CurrentBackend().Now();
}
void Sleep(uint32_t milliseconds)
{
    CurrentBackend().Delay(milliseconds);
}
void ShowMessageBox(Handle owner, const char* text, const char* caption)
{
    CurrentBackend().MessageBox(owner, text ? text : "", caption ? caption : "");
}
#ifdef _WIN32
// Windows has no such signals: its console control events stand for them (ConsoleEventsWin32.cpp).
void InstallConsoleEventHandler(void (*onRequest)(int number));

void InstallInterruptHandler()
{
    InstallConsoleEventHandler(OnInterrupt);
}
#else
void InstallInterruptHandler()
{
    // Every signal that asks the program to end (and would otherwise end it on the spot, leaving temporary files
    // and a child encoder behind) turns into the interrupt request. One that is not at its default action when the
    // program starts stays as it is: ignored (nohup, a background job's SIGINT), or handled by a library loaded
    // before (a profiler's SIGPROF). Signals of a fault (SIGSEGV, SIGABRT, ...) are left alone.
    const int requests[] = {
        SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGPWR
        SIGPWR,
#endif
#ifdef SIGIO
        SIGIO,
#endif
    };
    for (int number : requests) {
        struct sigaction old = {};
        if (sigaction(number, nullptr, &old) != 0 || (old.sa_handler != SIG_DFL && old.sa_handler != OnInterrupt))
            continue;
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = SA_RESTART;  // as std::signal does: the program's calls go on, and look at the request
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, nullptr);
    }
}
#endif
bool InterruptRequested()
{
    return interrupted != 0;
}
int InterruptSignal()
{
    return interrupted;
}
void ClearInterrupt()
{
    interrupted = 0;
}

void BeginShow()
{
    CurrentBackend().ShowStarted();
}

}  // namespace platform
