// Screen: the output window with its presenter (pixel conversion into the display's format); its own changes of
// mode pump the window's messages.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

class Image;

class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Opens the window and the display; success leaves errorText empty.
    Screen& Create(const char* title, int32_t width, int32_t height, int32_t depth, int32_t fullScreen,
                   const platform::IconPixels* icon, platform::WindowProc windowProc, void* windowContext);
    // Shows `image` with its top-left corner at (x, y); the rest of the display is black. 1 when shown. The window's
    // messages stay queued for the caller to take.
    int32_t Present(const Image& image, uint32_t x, uint32_t y);
    int32_t ToggleFullScreen(uint32_t width, uint32_t height, int32_t depth);
    int32_t Rebuild();
    int32_t Restore();
    static void PumpMessages();
    void SetActive(int32_t value) { active = value; }
    void Release();

    uint32_t width = 0;
    uint32_t height = 0;
    int32_t depth = 0;
    int32_t fullScreen = 0;
    platform::Rect windowRect;
    int32_t active = 0;
    char errorText[256] = {};
    platform::Handle directDraw = 0;
    platform::Handle primarySurface = 0;
    platform::Handle backSurface = 0;
    platform::Handle clipper = 0;
    platform::Handle window = 0;

private:
    int32_t SetUpDisplay(bool rebuilding);
    int32_t Fail(const char* text);
    void Finish();
};

// The depth a surface format counts as: 15 for a 5-5-5 sixteen-bit layout, otherwise the bit count.
int32_t DepthOfFormat(const platform::PixelFormat& format);

// Writes `count` pixels (0x00RRGGBB words) into `dst` in the layout of `depth`; other depths write nothing.
void ConvertRow(const uint32_t* src, uint8_t* dst, uint32_t count, int32_t depth);
